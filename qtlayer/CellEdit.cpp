#include "CellEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPixmap>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <utility>
#include <qdrawutil.h>

#include "Application.h"
#include "KeyCharacters.h"
#include "System.h"

namespace qtlayer {

namespace {

bool BringsBackText(const QKeyEvent* event) {
  return event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
}

bool MatchesAny(const QKeyEvent* event, std::initializer_list<QKeySequence::StandardKey> keys) {
  return std::any_of(keys.begin(), keys.end(), [event](QKeySequence::StandardKey key) { return event->matches(key); });
}

constexpr int kFrame = 2;  // the sunken edge: two pixels on every side

// Set once the window system has turned the menu key into a context-menu
// request of its own; X11 does so for every press, just ahead of the key
// itself. From then on the key, as a key, opens nothing.
bool platformSendsMenuKey = false;

// What assistive technologies see of a cell: an editable text whose value is
// the symbol it holds.
class CellAccessible : public QAccessibleWidget {
 public:
  explicit CellAccessible(CellEdit* cell) : QAccessibleWidget(cell, QAccessible::EditableText) {}
  QString text(QAccessible::Text kind) const override {
    const auto* cell = static_cast<const CellEdit*>(widget());
    if (kind == QAccessible::Value) return cell->text();
    if (kind == QAccessible::Name && cell->accessibleName().isEmpty() && CellEdit::accessibleNameOf)
      return CellEdit::accessibleNameOf(*cell);
    return QAccessibleWidget::text(kind);
  }
};

QAccessibleInterface* CellAccessibleFactory(const QString& className, QObject* object) {
  if (auto* cell = qobject_cast<CellEdit*>(object); cell && className == QLatin1String(CellEdit::staticMetaObject.className()))
    return new CellAccessible(cell);
  return nullptr;
}

}  // namespace

std::function<QString(const CellEdit& cell)> CellEdit::accessibleNameOf;

QFont CellFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);  // 8 point at 96 dpi: 11 pixels high
  font.setBold(true);
  return font;
}

CellEdit::CellEdit(QWidget* parent) : QWidget(parent) {
  static const bool accessibleInstalled = (QAccessible::installFactory(CellAccessibleFactory), true);
  Q_UNUSED(accessibleInstalled);
  // The bold Arial and the window-background/window-text colours come from
  // the parent (CellFont), shared by all cells instead of one copy each.
  setLayoutDirection(Qt::LeftToRight);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAcceptDrops(true);
  setCursor(Qt::IBeamCursor);
  setAttribute(Qt::WA_InputMethodEnabled);
  setToolTipDuration(2500);
}

QSize CellEdit::sizeHint() const { return {17, 16}; }

// ---------------------------------------------------------------- text and selection

void CellEdit::setText(const QString& text) {
  QString kept = text.left(maxLength_);
  if (kept == text_ && cursor_ == anchor_ && cursor_ == text_.size()) return;
  if (kept == text_) {
    cursor_ = anchor_ = int(text_.size());
    update();
    return;
  }
  QString before = std::exchange(text_, std::move(kept));
  cursor_ = anchor_ = int(text_.size());
  update();
  TextChanged(before, false);
}

void CellEdit::Edit(QString text, int cursor) {
  if (acceptEdit && text != text_ && !acceptEdit(this, text)) return;
  QString before = std::exchange(text_, std::move(text));
  cursor_ = anchor_ = cursor;
  RestartBlink();
  if (text_ != before) TextChanged(before, true);
}

void CellEdit::TextChanged(const QString& before, bool edited) {
  if (QAccessible::isActive()) {
    QAccessibleValueChangeEvent event(this, text_);
    QAccessible::updateAccessibility(&event);
  }
  if (onTextChanged) onTextChanged(this, before, edited);
}

void CellEdit::selectAll() {
  anchor_ = 0;
  cursor_ = int(text_.size());
  update();
}

QString CellEdit::selectedText() const {
  const int from = std::min(anchor_, cursor_);
  return text_.mid(from, std::abs(cursor_ - anchor_));
}

void CellEdit::MoveCursor(int position, bool mark) {
  cursor_ = std::clamp(position, 0, int(text_.size()));
  if (!mark) anchor_ = cursor_;
  RestartBlink();
}

void CellEdit::Insert(QChar ch) {
  // The selection goes, then a full cell takes no further character: the
  // one it holds stays.
  const int from = std::min(anchor_, cursor_);
  QString text = text_;
  text.remove(from, std::abs(cursor_ - anchor_));
  if (text.size() >= maxLength_) {
    if (hasSelectedText()) Edit(std::move(text), from);
    return;
  }
  text.insert(from, ch);
  Edit(std::move(text), from + 1);
}

void CellEdit::RemoveSelection() {
  if (!hasSelectedText()) return;
  const int from = std::min(anchor_, cursor_);
  Edit(QString(text_).remove(from, std::abs(cursor_ - anchor_)), from);
}

void CellEdit::Backspace() {
  if (hasSelectedText()) return RemoveSelection();
  if (cursor_ == 0) return;
  Edit(QString(text_).remove(cursor_ - 1, 1), cursor_ - 1);
}

void CellEdit::Delete() {
  if (hasSelectedText()) return RemoveSelection();
  if (cursor_ == text_.size()) return;
  Edit(QString(text_).remove(cursor_, 1), cursor_);
}

void CellEdit::Copy(int mode) const {
  if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Mode(mode));
}

// ---------------------------------------------------------------- colours

QColor CellEdit::Background() const { return palette().color(QPalette::Base); }

void CellEdit::SetBackground(const QColor& colour) { SetRole(QPalette::Base, colour); }

QColor CellEdit::SymbolColour() const { return palette().color(QPalette::Text); }

void CellEdit::SetSymbolColour(const QColor& colour) { SetRole(QPalette::Text, colour); }

void CellEdit::SetMarks(const CellMarks& marks) {
  if (marks == marks_) return;
  marks_ = marks;
  update();
}

void CellEdit::SetRole(QPalette::ColorRole role, const QColor& colour) {
  // The solver repaints cells often with the colour they already have: a cell
  // gets its own palette only when a colour really changes.
  if (palette().color(role) == colour) return;
  QPalette pal = palette();
  pal.setColor(role, colour);
  setPalette(pal);  // repaints the cell
}

// ---------------------------------------------------------------- drawing

QString CellEdit::pencilGlyphs = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
CellLook CellEdit::look;

namespace {

// The pencil marks' symbols, each drawn once per size, colour and weight into
// a strip of 36 glyphs that every cell copies from: a cell full of
// candidates costs 36 pixmap copies, no text layout.
struct GlyphStrip {
  QPixmap pixmap;
  int width = 0, height = 0;  // of one glyph's place, in device pixels
};

const GlyphStrip& Glyphs(int width, int height, QRgb colour, bool bold, qreal ratio) {
  static QHash<QString, GlyphStrip> strips;
  const QString key = QStringLiteral("%1x%2/%3/%4/%5").arg(width).arg(height).arg(colour).arg(bold).arg(ratio);
  auto found = strips.constFind(key);
  if (found != strips.constEnd()) return *found;
  if (strips.size() > 64) strips.clear();  // zooms and themes come and go
  GlyphStrip strip;
  strip.width = width;
  strip.height = height;
  const int count = int(CellEdit::pencilGlyphs.size());
  QPixmap pixmap(QSize(width * count, height) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QFont font(QStringLiteral("Arial"));
  // The cap height fills the place, the widest capitals its width; small
  // glyphs are drawn without antialiasing, each pixel black or not, which
  // keeps them legible at 5 pixels.
  const int pixels = std::max(4, int(std::lround(std::min(height / 0.72, width * 1.5))));
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setHintingPreference(QFont::PreferFullHinting);
  if (height < 9) font.setStyleStrategy(QFont::NoAntialias);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(QColor::fromRgba(colour));
  const QFontMetricsF metrics(font);
  const qreal baseline = std::round((height + metrics.capHeight()) / 2);
  for (int i = 0; i < count; ++i) {
    const QString glyph(CellEdit::pencilGlyphs[i]);
    const qreal left = std::round(i * width + (width - metrics.horizontalAdvance(glyph)) / 2);
    painter.drawText(QPointF(left, baseline), glyph);
  }
  painter.end();
  strip.pixmap = pixmap;
  return *strips.insert(key, strip);
}

}  // namespace

void CellEdit::SetPencil(const CellPencil& pencil) {
  if (pencil == pencil_) return;
  const bool shown = !text_.isEmpty() ? false : (pencil.symbols != 0 || pencil_.symbols != 0);
  pencil_ = pencil;
  if (shown) update();
}

void CellEdit::SetScale(qreal scale) {
  if (scale <= 0 || scale == scale_) return;
  scale_ = scale;
  scaledFont_ = font();
  scaledFont_.setPixelSize(std::max(1, qRound(11 * scale_)));
  update();
}

const QFont& CellEdit::PaintFont() const {
  if (scale_ == 1) return font();
  // The parent's font may have changed since; the scaled copy follows it.
  if (scaledFont_.family() != font().family() || scaledFont_.bold() != font().bold()) {
    auto* self = const_cast<CellEdit*>(this);
    self->scaledFont_ = font();
    self->scaledFont_.setPixelSize(std::max(1, qRound(11 * scale_)));
  }
  return scaledFont_;
}

int CellEdit::FrameWidth() const { return scale_ == 1 ? kFrame : std::max(kFrame, qRound(kFrame * scale_)); }

QRect CellEdit::ContentRect() const {
  const int f = FrameWidth();
  return rect().adjusted(f, f, -f, -f);
}

qreal CellEdit::TextLeft() const {
  const QRect inside = ContentRect();
  const qreal width = QFontMetricsF(PaintFont()).horizontalAdvance(text_);
  return qRound(inside.left() + (inside.width() - width) / 2);
}

qreal CellEdit::CursorX(int position) const {
  if (position <= 0) return TextLeft();
  return TextLeft() + QFontMetricsF(PaintFont()).horizontalAdvance(text_.left(position));
}

int CellEdit::PositionAt(int x) const {
  // The nearest gap between characters.
  int best = 0;
  for (int i = 1; i <= text_.size(); ++i)
    if (std::abs(CursorX(i) - x) < std::abs(CursorX(best) - x)) best = i;
  return best;
}

void CellEdit::PaintEdges(QPainter& painter, const QPalette& pal) const {
  // The sunken edge of qDrawWinPanel, its two lines each as thick as the scale.
  auto edge = [&](const QColor& chosen, QPalette::ColorRole role) { return chosen.isValid() ? chosen : pal.color(role); };
  const QColor outerTopLeft = edge(look.edgeDark, QPalette::Dark);
  const QColor outerBottomRight = edge(look.edgeLight, QPalette::Light);
  const QColor innerTopLeft = edge(look.edgeShadow, QPalette::Shadow);
  const QColor innerBottomRight = edge(look.edgeMidlight, QPalette::Midlight);
  const int f = FrameWidth();
  const int line = std::max(1, f / 2);
  const QRect r = rect();
  painter.fillRect(r.adjusted(f, f, -f, -f), look.background ? look.background(pal.color(QPalette::Base))
                                                             : pal.color(QPalette::Base));
  // Bottom and right first: the top and left lines run over the corners.
  painter.fillRect(QRect(r.left(), r.bottom() - line + 1, r.width(), line), outerBottomRight);
  painter.fillRect(QRect(r.right() - line + 1, r.top(), line, r.height()), outerBottomRight);
  painter.fillRect(QRect(r.left() + line, r.bottom() - f + 1, r.width() - 2 * line, f - line), innerBottomRight);
  painter.fillRect(QRect(r.right() - f + 1, r.top() + line, f - line, r.height() - 2 * line), innerBottomRight);
  painter.fillRect(QRect(r.left(), r.top(), r.width() - line, line), outerTopLeft);
  painter.fillRect(QRect(r.left(), r.top(), line, r.height() - line), outerTopLeft);
  painter.fillRect(QRect(r.left() + line, r.top() + line, r.width() - f - line, f - line), innerTopLeft);
  painter.fillRect(QRect(r.left() + line, r.top() + line, f - line, r.height() - f - line), innerTopLeft);
}

void CellEdit::PaintPencil(QPainter& painter, const QRect&) const {
  // The pattern spreads over the whole cell but its outermost line: at 2 a
  // place is 5 x 5 pixels.
  const QRect area = rect().adjusted(1, 1, -1, -1);
  const int placeWidth = area.width() / 6, placeHeight = area.height() / 6;
  const int left = area.left() + (area.width() - 6 * placeWidth) / 2;
  const int top = area.top() + (area.height() - 6 * placeHeight) / 2;
  const bool single = pencil_.kind == CellPencil::Candidates && (pencil_.symbols & (pencil_.symbols - 1)) == 0;
  const QRgb colour = single ? look.single : pencil_.kind == CellPencil::Notes ? look.notes : look.candidates;
  if (single) {
    // A cell with one candidate stands out: its edge in the single's colour
    // (a hint's frame, drawn later, still goes over it).
    const int f = FrameWidth();
    const QColor c = QColor::fromRgba(look.single);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), f), c);
    painter.fillRect(QRect(r.left(), r.bottom() - f + 1, r.width(), f), c);
    painter.fillRect(QRect(r.left(), r.top(), f, r.height()), c);
    painter.fillRect(QRect(r.right() - f + 1, r.top(), f, r.height()), c);
  }
  if (placeHeight < 4 || placeWidth < 3) {
    // Too small for a glyph: a dot in each place.
    const QColor c = QColor::fromRgba(colour);
    const int dot = placeHeight >= 2 && placeWidth >= 2 ? 2 : 1;
    for (int i = 0; i < 36; ++i)
      if ((pencil_.symbols >> i) & 1)
        painter.fillRect(QRect(left + (i % 6) * placeWidth + (placeWidth - dot) / 2,
                               top + (i / 6) * placeHeight + (placeHeight - dot) / 2, dot, dot),
                         c);
    return;
  }
  const GlyphStrip& strip =
      Glyphs(placeWidth, placeHeight, colour, single || pencil_.kind == CellPencil::Notes, devicePixelRatioF());
  const qreal ratio = strip.pixmap.devicePixelRatio();
  for (int i = 0; i < 36 && i < pencilGlyphs.size(); ++i) {
    if (!((pencil_.symbols >> i) & 1)) continue;
    painter.drawPixmap(QPointF(left + (i % 6) * placeWidth, top + (i / 6) * placeHeight), strip.pixmap,
                       QRectF(i * strip.width * ratio, 0, strip.width * ratio, strip.height * ratio));
  }
}

void CellEdit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QPalette pal = palette();
  if (look.symbol) pal.setColor(QPalette::Text, look.symbol(pal.color(QPalette::Text)));
  if (scale_ == 1 && !look.background && !look.edgeDark.isValid()) {
    qDrawWinPanel(&painter, rect(), pal, /*sunken=*/true, &pal.brush(QPalette::Base));
  } else {
    PaintEdges(painter, pal);
  }
  const QRect inside = ContentRect();
  if (text_.isEmpty() && pencil_.symbols != 0) PaintPencil(painter, inside);
  painter.setClipRect(inside);
  const QFont& paintFont = PaintFont();
  if (scale_ != 1) painter.setFont(paintFont);
  const QFontMetricsF metrics(paintFont);
  // Symbols are digits and capitals: their height is centred, not the font's.
  const qreal baseline = qRound(inside.top() + (inside.height() + metrics.capHeight()) / 2);
  const QPointF origin(TextLeft(), baseline);
  painter.setPen(pal.color(QPalette::Text));
  painter.drawText(origin, text_);
  const bool focused = hasFocus();
  const int thin = scale_ == 1 ? 1 : std::max(1, qRound(scale_));
  if (focused && hasSelectedText()) {
    const qreal from = CursorX(std::min(anchor_, cursor_));
    const qreal to = CursorX(std::max(anchor_, cursor_));
    const QRectF selection(from, inside.top(), to - from, inside.height());
    painter.fillRect(selection, pal.brush(QPalette::Highlight));
    painter.setClipRect(selection);
    painter.setPen(pal.color(QPalette::HighlightedText));
    painter.drawText(origin, text_);
  } else if (focused && caretShown_) {
    painter.fillRect(QRectF(CursorX(cursor_), inside.top(), thin, inside.height()), pal.color(QPalette::Text));
  }
  if (marks_ == CellMarks()) return;
  painter.setClipping(false);
  if (marks_.underline && !text_.isEmpty()) {
    // One pixel under the symbol, as wide as it.
    const qreal width = metrics.horizontalAdvance(text_);
    painter.fillRect(QRectF(TextLeft(), baseline + thin, width, thin), pal.color(QPalette::Text));
  }
  if (marks_.dot != 0 && text_.isEmpty()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(marks_.dot));
    if (scale_ == 1) {
      painter.drawEllipse(QRectF(inside.center().x() - 1.5, inside.center().y() - 1.5, 4, 4));
    } else {
      const QPointF centre = QRectF(inside).center();
      painter.drawEllipse(centre, 2 * scale_, 2 * scale_);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
  }
  if (marks_.frame != 0) {
    // Over the sunken edge, two pixels wide: the background stays whole.
    const QColor frame = QColor::fromRgba(marks_.frame);
    const QRect r = rect();
    const int f = FrameWidth();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), f), frame);
    painter.fillRect(QRect(r.left(), r.bottom() - f + 1, r.width(), f), frame);
    painter.fillRect(QRect(r.left(), r.top(), f, r.height()), frame);
    painter.fillRect(QRect(r.right() - f + 1, r.top(), f, r.height()), frame);
  }
  if (marks_.order > 0) {
    // In an empty cell, in the middle as large as a symbol allows; beside a
    // symbol, small in the top left corner.
    const QString number = QString::number(marks_.order);
    QFont small = font();
    painter.setPen(marks_.frame != 0 ? QColor::fromRgba(marks_.frame) : pal.color(QPalette::Text));
    if (text_.isEmpty()) {
      if (number.size() > 2) small.setPixelSize(std::max(6, height() * 2 / 5));
      painter.setFont(small);
      painter.drawText(inside, Qt::AlignCenter, number);
    } else {
      small.setPixelSize(std::max(6, height() / 3));
      small.setBold(false);
      painter.setFont(small);
      painter.drawText(QRect(kFrame + 1, kFrame, width(), height()), Qt::AlignLeft | Qt::AlignTop, number);
    }
  }
}

void CellEdit::RestartBlink() {
  caretShown_ = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (hasFocus() && flash >= 2) {
    blink_.start(flash / 2, this);
  } else {
    blink_.stop();
  }
  update();
}

void CellEdit::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) return QWidget::timerEvent(event);
  caretShown_ = !caretShown_;
  update();
}

// ---------------------------------------------------------------- keys

void CellEdit::TypeText(const QString& text) {
  // The first and the last character that are not white space. A character
  // outside the 16-bit plane is two units here and so is refused: the key
  // handler takes one unit, and no such character is a symbol.
  qsizetype first = 0, last = text.size() - 1;
  while (first <= last && text[first].isSpace()) ++first;
  while (last > first && text[last].isSpace()) --last;
  if (first == last) return TypeChar(text[first], nullptr);
  Beep();
}

void CellEdit::TypeChar(QChar ch, QKeyEvent* original) {
  QChar key = ch;
  if (onKeyPress) {
    typingKey_ = original;
    // A handler that fails discards the keystroke after the error report.
    const bool handled = Guard([&] { onKeyPress(this, key); });
    typingKey_ = nullptr;
    if (!handled) return;
  }
  if (key.isNull()) return;
  if (key == QLatin1Char('\b')) return Backspace();
  if (key.isPrint()) return Insert(key);
  // A control character let through unchanged keeps the editing meaning of
  // the key that carried it (Ctrl+C copies, Ctrl+A selects); pasting still
  // sends each pasted character through the handler. Nothing brings back
  // text the handler never saw: the cell keeps no undo.
  if (!original || key != ch) return;
  if (original->matches(QKeySequence::Paste)) return TypeText(QGuiApplication::clipboard()->text());
  if (BringsBackText(original)) return;
  EditingKey(original);
}

bool CellEdit::EditingKey(const QKeyEvent* event) {
  const int end = int(text_.size());
  const int selFrom = std::min(anchor_, cursor_), selTo = std::max(anchor_, cursor_);
  if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (event->matches(QKeySequence::Copy)) {
    Copy(QClipboard::Clipboard);
  } else if (event->matches(QKeySequence::Cut)) {
    Copy(QClipboard::Clipboard);
    RemoveSelection();
  } else if (event->matches(QKeySequence::Delete)) {
    Delete();
  } else if (MatchesAny(event, {QKeySequence::DeleteStartOfWord})) {
    if (!hasSelectedText()) anchor_ = 0;
    RemoveSelection();
  } else if (MatchesAny(event, {QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine})) {
    if (!hasSelectedText()) anchor_ = end;
    RemoveSelection();
  } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
    selectAll();
    RemoveSelection();
  } else if (event->matches(QKeySequence::MoveToNextChar)) {
    MoveCursor(hasSelectedText() ? selTo : cursor_ + 1, false);
  } else if (event->matches(QKeySequence::MoveToPreviousChar)) {
    MoveCursor(hasSelectedText() ? selFrom : cursor_ - 1, false);
  } else if (event->matches(QKeySequence::SelectNextChar)) {
    MoveCursor(cursor_ + 1, true);
  } else if (event->matches(QKeySequence::SelectPreviousChar)) {
    MoveCursor(cursor_ - 1, true);
  } else if (MatchesAny(event, {QKeySequence::MoveToNextWord, QKeySequence::MoveToEndOfLine,
                                QKeySequence::MoveToEndOfBlock, QKeySequence::MoveToEndOfDocument})) {
    MoveCursor(end, false);
  } else if (MatchesAny(event, {QKeySequence::MoveToPreviousWord, QKeySequence::MoveToStartOfLine,
                                QKeySequence::MoveToStartOfBlock, QKeySequence::MoveToStartOfDocument})) {
    MoveCursor(0, false);
  } else if (MatchesAny(event, {QKeySequence::SelectNextWord, QKeySequence::SelectEndOfLine,
                                QKeySequence::SelectEndOfBlock, QKeySequence::SelectEndOfDocument})) {
    MoveCursor(end, true);
  } else if (MatchesAny(event, {QKeySequence::SelectPreviousWord, QKeySequence::SelectStartOfLine,
                                QKeySequence::SelectStartOfBlock, QKeySequence::SelectStartOfDocument})) {
    MoveCursor(0, true);
  } else if (event->key() == Qt::Key_Backspace) {
    Backspace();
  } else {
    return false;
  }
  return true;
}

bool CellEdit::Leaves(const QKeyEvent* event) const {
  if (!onLeave || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    case Qt::Key_Left:
    case Qt::Key_Home:
      return arrowsLeave_ || (!hasSelectedText() && cursor_ == 0);
    case Qt::Key_Right:
    case Qt::Key_End:
      return arrowsLeave_ || (!hasSelectedText() && cursor_ == text_.size());
    default:
      return false;
  }
}

bool CellEdit::event(QEvent* event) {
  // A key that types a character belongs to the key handler, before any
  // shortcut of the window: Ctrl+Z in a cell reaches onKeyPress as its
  // control character.
  if (event->type() == QEvent::ShortcutOverride && !CharactersOf(static_cast<QKeyEvent*>(event)).isEmpty()) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void CellEdit::keyPressEvent(QKeyEvent* event) {
  // Whatever happens, no key typed into a cell travels on to the window.
  event->accept();
  if (event->key() == Qt::Key_Menu) {
    // The request for this same press came first and opened the menu; the
    // menu may already be closed again by the time the key arrives.
    if (event->spontaneous() && platformSendsMenuKey) return;
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(0, 0), mapToGlobal(QPoint(0, 0)));
    contextMenuEvent(&menu);
    return;
  }
  if (Leaves(event)) {
    const int key = event->key();
    Guard([&] { onLeave(this, key); });
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      // Moving or selecting within the text: from now on the arrows stay
      // in the cell until the cursor reaches its end.
      arrowsLeave_ = false;
      break;
    default:
      break;
  }
  const QString chars = CharactersOf(event);
  if (chars.isEmpty()) {
    if (event->matches(QKeySequence::Paste)) {  // Shift+Insert
      TypeText(QGuiApplication::clipboard()->text());
      return;
    }
    if (BringsBackText(event)) return;
    EditingKey(event);
    return;
  }
  if (chars.size() == 1) {
    TypeChar(chars[0], event);
  } else {
    for (QChar ch : chars) TypeChar(ch, nullptr);  // a composed sequence: one character at a time
  }
}

// ---------------------------------------------------------------- mouse

void CellEdit::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (onMouseMove) Guard([&] { onMouseMove(this, event->modifiers(), at.x(), at.y()); });
  if (selecting_ && (event->buttons() & Qt::LeftButton)) MoveCursor(PositionAt(at.x()), true);
}

void CellEdit::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // The focus comes before the press that gave it: only now is it known
  // whether that was a left click, the one entry that keeps the selection as
  // the click makes it.
  if (mouseFocusArrived_) {
    mouseFocusArrived_ = false;
    if (event->button() != Qt::LeftButton) selectAll();
  }
  if (event->button() != Qt::LeftButton) return;
  selecting_ = true;
  MoveCursor(PositionAt(event->position().toPoint().x()), event->modifiers() & Qt::ShiftModifier);
}

void CellEdit::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (event->button() == Qt::MiddleButton) {
    // X11's paste of the primary selection, filtered like typing.
    if (clipboard->supportsSelection()) TypeText(clipboard->text(QClipboard::Selection));
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  selecting_ = false;
  if (clipboard->supportsSelection()) Copy(QClipboard::Selection);
}

void CellEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return mousePressEvent(event);
  // A double click selects the word: the whole content of a cell.
  event->accept();
  selecting_ = false;
  selectAll();
  if (QGuiApplication::clipboard()->supportsSelection()) Copy(QClipboard::Selection);
}

// ---------------------------------------------------------------- focus

void CellEdit::focusInEvent(QFocusEvent* event) {
  switch (event->reason()) {
    case Qt::MouseFocusReason:
      mouseFocusArrived_ = true;
      arrowsLeave_ = true;
      break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      break;  // the focus comes back where it was: the selection stays
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
      selectAll();
      arrowsLeave_ = true;
      break;
    default:
      selectAll();
      arrowsLeave_ = false;
      break;
  }
  RestartBlink();
}

void CellEdit::focusOutEvent(QFocusEvent* event) {
  mouseFocusArrived_ = false;
  selecting_ = false;
  blink_.stop();
  // Leaving for another control drops the selection; a popup or another
  // window only borrows the focus.
  const Qt::FocusReason reason = event->reason();
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) anchor_ = cursor_;
  update();
}

// ---------------------------------------------------------------- menu, input methods, drops

void CellEdit::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (event->reason() == QContextMenuEvent::Keyboard && event->spontaneous()) platformSendsMenuKey = true;
  if (!popupMenu) return;  // never a standard edit menu
  // One menu at a time, or a second would open inside the first.
  if (popupMenu->isVisible()) return;
  if (!hasFocus()) {
    setFocus(Qt::OtherFocusReason);
    arrowsLeave_ = true;  // the user came into the cell
  }
  const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : mapToGlobal(QPoint(0, 0));
  popupMenu->exec(at);
}

QVariant CellEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  const QRect inside = ContentRect();
  auto caretAt = [&](int position) { return QRectF(CursorX(position), inside.top(), 1, inside.height()); };
  switch (query) {
    case Qt::ImEnabled:
      return isEnabled();
    case Qt::ImCursorRectangle:
      return caretAt(cursor_);
    case Qt::ImAnchorRectangle:
      return caretAt(anchor_);
    case Qt::ImSurroundingText:
      return text_;
    case Qt::ImCursorPosition:
      return cursor_;
    case Qt::ImAnchorPosition:
      return anchor_;
    case Qt::ImCurrentSelection:
      return selectedText();
    case Qt::ImMaximumTextLength:
      return maxLength_;
    default:
      return QWidget::inputMethodQuery(query);
  }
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

}  // namespace qtlayer
