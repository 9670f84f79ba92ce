#include "QtLayer.h"

#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QProxyStyle>
#include <QThread>
#include <QTranslator>
#include <exception>

namespace qtlayer {

namespace {

int beepCount = 0;

// The character a key event carries, as the window system of the original
// program delivers it: the event's text, or for Ctrl+letter the control
// character (Ctrl+V is 22). Keys that carry no character give nothing:
// arrows, Home, Delete (whose X11 text is DEL), Ctrl with anything but a
// letter, Alt with anything.
QString CharactersOf(const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int key = event->key();
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return {};
  if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return QString(QChar(key - Qt::Key_A + 1));
    return {};
  }
  // Alt combinations are menu and system keys, not typing. (AltGr, which
  // composes characters, comes as a group switch, not as Alt.)
  if (mods & Qt::AltModifier) return {};
  QString text = event->text();
  text.remove(QChar(0x7F));
  return text;
}

// The same key with its text taken away: what QLineEdit gets for keys that
// must keep their editing meaning (arrows, Delete, Ctrl+C...) but must never
// insert anything themselves.
QKeyEvent WithoutText(const QKeyEvent* event) {
  return QKeyEvent(event->type(), event->key(), event->modifiers(), QString(), event->isAutoRepeat(),
                   ushort(event->count()));
}

bool BringsBackText(const QKeyEvent* event) {
  return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
}

// Tooltips with the timing of the original toolkit: shown after 500 ms at
// rest over a control.
class TipTimingStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// VCL's filter notation "description|pattern|description|pattern" to Qt's
// "description (pattern);;description (pattern)"; patterns listed with ';'
// become space-separated.
QString QtFilter(const QString& filter) {
  if (filter.isEmpty()) return {};
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    entries << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  if (parts.size() % 2 == 1) entries << parts.back();
  return entries.join(QStringLiteral(";;"));
}

void ShowPlainBox(const QString& text) {
  // Paragraphs are separated by bare carriage returns; Qt breaks lines on LF.
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), shown, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

std::function<void(const QString& text, bool isError)> messageHook;
std::function<bool(FileDialog& dialog)> FileDialog::scriptHook;
std::function<bool(ColorDialog& dialog)> ColorDialog::scriptHook;

// ---------------------------------------------------------------- CellEdit

CellEdit::CellEdit(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(1);
  // The bold Arial and the window-background/window-text colours come from
  // the parent (CellFont), shared by all cells instead of one copy each.
  setLayoutDirection(Qt::LeftToRight);
  setAlignment(Qt::AlignCenter);
  // QLineEdit centres the text with room for the cursor on its right, which
  // leaves a symbol a pixel left of the middle of the 17-pixel cell; one
  // pixel of left margin puts it back in the middle.
  setTextMargins(1, 0, 0, 0);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  setDragEnabled(false);
  setAcceptDrops(true);
  setToolTipDuration(2500);
}

QFont CellFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);  // 8 point at 96 dpi: 11 pixels high
  font.setBold(true);
  return font;
}

QColor CellEdit::Background() const { return palette().color(QPalette::Base); }

void CellEdit::SetBackground(const QColor& colour) { SetRole(QPalette::Base, colour); }

QColor CellEdit::SymbolColour() const { return palette().color(QPalette::Text); }

void CellEdit::SetSymbolColour(const QColor& colour) { SetRole(QPalette::Text, colour); }

void CellEdit::SetRole(QPalette::ColorRole role, const QColor& colour) {
  // The solver repaints cells often with the colour they already have: a cell
  // gets its own palette only when a colour really changes.
  if (palette().color(role) == colour) return;
  QPalette pal = palette();
  pal.setColor(role, colour);
  setPalette(pal);
}

void CellEdit::TypeText(const QString& text) {
  for (QChar ch : text) TypeChar(ch, nullptr);
}

void CellEdit::TypeChar(QChar ch, QKeyEvent* original) {
  QChar key = ch;
  if (onKeyPress) {
    // A handler that fails discards the keystroke after the error report.
    if (!Guard([&] { onKeyPress(this, key); })) return;
  }
  if (key.isNull()) return;
  if (key == QLatin1Char('\b')) {
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QLineEdit::keyPressEvent(&backspace);
    return;
  }
  if (key.isPrint()) {
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(key));
    QLineEdit::keyPressEvent(&typed);
    return;
  }
  // A control character let through unchanged keeps the edit's meaning of the
  // key that carried it (Ctrl+C copies, Ctrl+A selects); pasting still sends
  // each pasted character through the handler, and undo/redo, which could
  // bring back text the handler never saw, do nothing.
  if (!original || key != ch) return;
  if (original->matches(QKeySequence::Paste)) {
    TypeText(QGuiApplication::clipboard()->text());
    return;
  }
  if (BringsBackText(original)) return;
  QKeyEvent bare = WithoutText(original);
  QLineEdit::keyPressEvent(&bare);
}

void CellEdit::keyPressEvent(QKeyEvent* event) {
  // Whatever happens, no key typed into a cell travels on to the window.
  event->accept();
  if (event->key() == Qt::Key_Menu) {
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), mapToGlobal(QPoint(0, 0)));
    contextMenuEvent(&menu);
    return;
  }
  const QString chars = CharactersOf(event);
  if (chars.isEmpty()) {
    if (event->matches(QKeySequence::Paste)) {  // Shift+Insert
      TypeText(QGuiApplication::clipboard()->text());
      return;
    }
    if (BringsBackText(event)) return;
    QKeyEvent bare = WithoutText(event);
    QLineEdit::keyPressEvent(&bare);
    return;
  }
  if (chars.size() == 1) {
    TypeChar(chars[0], event);
  } else {
    TypeText(chars);  // a composed sequence: one character at a time
  }
}

void CellEdit::mouseMoveEvent(QMouseEvent* event) {
  if (onMouseMove) {
    const QPoint at = event->position().toPoint();
    Guard([&] { onMouseMove(this, event->modifiers(), at.x(), at.y()); });
  }
  QLineEdit::mouseMoveEvent(event);
}

void CellEdit::mousePressEvent(QMouseEvent* event) {
  // The focus comes before the press that gave it: only now is it known
  // whether that was a left click, the one entry that keeps the selection as
  // the click makes it.
  if (mouseFocusArrived_) {
    mouseFocusArrived_ = false;
    if (event->button() != Qt::LeftButton) selectAll();
  }
  if (event->button() != Qt::LeftButton) {
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void CellEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    // X11's paste of the primary selection, filtered like typing.
    event->accept();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection()) TypeText(clipboard->text(QClipboard::Selection));
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void CellEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  switch (event->reason()) {
    case Qt::MouseFocusReason:
      mouseFocusArrived_ = true;
      break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      break;  // the focus comes back where it was: the selection stays
    default:
      selectAll();
      break;
  }
}

void CellEdit::focusOutEvent(QFocusEvent* event) {
  mouseFocusArrived_ = false;
  QLineEdit::focusOutEvent(event);
}

void CellEdit::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (!popupMenu) return;  // never Qt's own edit menu
  // The menu key can reach the cell both as a key and as the platform's own
  // context-menu request, the second while the first menu is open: one menu
  // at a time, or a second would open inside the first.
  if (popupMenu->isVisible()) return;
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                               : mapToGlobal(QPoint(0, 0));
  popupMenu->exec(at);
}

void CellEdit::inputMethodEvent(QInputMethodEvent* event) {
  // Only committed text counts, and it is typed like keys; the composition in
  // progress is not shown in a one-character cell.
  event->accept();
  const QString committed = event->commitString();
  if (!committed.isEmpty()) TypeText(committed);
}

void CellEdit::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void CellEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasText()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void CellEdit::dropEvent(QDropEvent* event) {
  if (!event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  // Copy, never move: the source keeps its text.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  TypeText(event->mimeData()->text());
}

// ---------------------------------------------------------------- ClientArea

ClientArea::ClientArea(QWidget* parent) : QWidget(parent) {
  // Never reached by Tab or a click; the window hands it the focus itself.
  setFocusPolicy(Qt::NoFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
  setPalette(pal);
}

void ClientArea::keyPressEvent(QKeyEvent* event) {
  event->accept();
  // Keys that a control (the button) did not use stop here: the window's
  // handler hears only what is typed while the window itself has the focus.
  if (QApplication::focusWidget() != this) return;
  const QString chars = CharactersOf(event);
  for (QChar ch : chars) {
    QChar key = ch;
    if (onKeyPress) Guard([&] { onKeyPress(this, key); });
  }
}

// ---------------------------------------------------------------- colours

QColor WindowBackground() { return QApplication::palette().color(QPalette::Base); }
QColor WindowText() { return QApplication::palette().color(QPalette::Text); }

// ---------------------------------------------------------------- application

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setStyle(new TipTimingStyle);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowError(CurrentExceptionText());
    return false;
  }
}

bool Guard(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    ShowError(CurrentExceptionText());
    return false;
  }
}

QString CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("Erreur inconnue.");
  }
}

bool InstallFrenchTranslations() {
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QStringLiteral("qtbase_fr"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

// ---------------------------------------------------------------- beep, boxes

void Beep() {
  ++beepCount;
  QApplication::beep();
}

int BeepCount() { return beepCount; }

QString ApplicationTitle() { return ApplicationTitleOf(QCoreApplication::applicationFilePath()); }

QString ApplicationTitleOf(const QString& executablePath) {
  QString name = QFileInfo(executablePath).fileName();
  const int dot = name.indexOf(QLatin1Char('.'));
  if (dot >= 0) name.truncate(dot);
  // Executables are named in lower case here, where the original program's
  // was capitalised: the first letter is raised so that the title reads the same.
  if (!name.isEmpty()) name = name.left(1).toUpper() + name.mid(1).toLower();
  return name;
}

void ShowMessage(const QString& text) {
  if (messageHook) {
    messageHook(text, false);
    return;
  }
  ShowPlainBox(text);
}

void ShowError(const QString& text) {
  if (messageHook) {
    messageHook(text, true);
    return;
  }
  ShowPlainBox(text);
}

// ---------------------------------------------------------------- dialogs

bool FileDialog::Execute() {
  if (scriptHook) return scriptHook(*this);
  QFileDialog dialog(parent_);
  dialog.setAcceptMode(kind_ == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Any name is accepted, existing or not, and nothing is asked on overwrite.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog.setDefaultSuffix(QString());
  dialog.setNameFilter(QtFilter(Filter));
  if (!FileName.isEmpty()) dialog.selectFile(FileName);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.front();
  return true;
}

bool ColorDialog::Execute() {
  if (scriptHook) return scriptHook(*this);
  // Custom colours live in QColorDialog's process-wide store.
  QColorDialog dialog(Color, parent_);
  if (dialog.exec() != QDialog::Accepted) return false;
  Color = dialog.selectedColor();
  return true;
}

// ---------------------------------------------------------------- events

void ProcessPendingEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Sleep(int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace qtlayer
