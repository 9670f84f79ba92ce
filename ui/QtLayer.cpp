#include "QtLayer.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QProxyStyle>
#include <QThread>
#include <QTranslator>
#include <exception>

namespace qtlayer {

namespace {

int beepCount = 0;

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

// ---------------------------------------------------------------- keys

QString CharactersOf(const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  const int key = event->key();
  // Delete's X11 text is DEL; Tab moves the focus.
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

QFont CellFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);  // 8 point at 96 dpi: 11 pixels high
  font.setBold(true);
  return font;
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
