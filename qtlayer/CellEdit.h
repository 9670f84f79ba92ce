// One-character edit cell of the grid, drawn and edited by itself.
//
// The window holds 1296 of these; a general-purpose line edit costs some
// thirty microseconds and a text layout each to build, most of the window's
// start-up, for features a cell of one character never uses. This one keeps
// its text, a cursor and a selection anchor, paints a sunken frame, the symbol
// centred and the caret, and handles the editing keys and mouse selection a
// one-character field needs.
#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QMenu;
class QPainter;

namespace qtlayer {

// Bold 8-point Arial, 11 pixels high: the cells' font, set once on their parent.
QFont CellFont();

// What a cell shows over itself besides its text and colours, drawn by the
// cell without touching them: a frame over its sunken edge, a dot in the
// middle of an empty cell, a line under its symbol, a number in a corner
// (the cell's place in a chain). Colours are 0xAARRGGBB;
// 0 draws nothing.
struct CellMarks {
  QRgb frame = 0;
  QRgb dot = 0;
  bool underline = false;  // in the symbol's own colour
  int order = 0;           // 1, 2, ...: a number in the frame's colour, in an empty cell's middle, else small in its corner; 0 none
  bool operator==(const CellMarks& o) const {
    return frame == o.frame && dot == o.dot && underline == o.underline && order == o.order;
  }
  bool operator!=(const CellMarks& o) const { return !(*this == o); }
};

// Small symbols drawn in an empty cell, each in its own place of a 6 x 6
// pattern (bit i at row i / 6, column i % 6): the cell's candidates or the
// notes written in it. Nothing is drawn when `symbols` is 0.
struct CellPencil {
  enum Kind : std::uint8_t { Candidates, Notes };
  std::uint64_t symbols = 0;
  Kind kind = Candidates;
  bool operator==(const CellPencil& o) const { return symbols == o.symbols && kind == o.kind; }
  bool operator!=(const CellPencil& o) const { return !(*this == o); }
};

// How the cells look beyond their own colours: the colours drawn for the
// ones they hold (a dark theme maps them; the cells keep theirs), their
// edges, and the pencil marks. Shared by every cell; null members leave the
// default look.
struct CellLook {
  std::function<QColor(const QColor& background)> background;
  std::function<QColor(const QColor& symbol)> symbol;
  QColor edgeDark, edgeLight, edgeShadow, edgeMidlight;  // invalid: the palette's
  QRgb candidates = 0xFF505050;  // candidates' symbols
  QRgb notes = 0xFF1F5FE0;       // notes' symbols
  QRgb single = 0xFF008A00;      // the one candidate of a cell, and its ring
};

// Every typed character goes first to `onKeyPress`, which may replace it; a
// null character discards the keystroke. A key the cell does not use never
// travels on to the window.
//
// The arrow keys and Home and End leave the cell through `onLeave`: Up and
// Down always; Left, Right, Home and End when the user came into the cell
// (a click, Tab, the arrows), or else once the cursor stands at that end of
// the text with nothing selected. With Shift they select within the cell.
class CellEdit : public QWidget {
  Q_OBJECT

 public:
  explicit CellEdit(QWidget* parent = nullptr);

  // The text, at most maxLength() characters. setText puts the cursor after
  // the text and clears the selection.
  const QString& text() const { return text_; }
  void setText(const QString& text);
  void clear() { setText(QString()); }
  int maxLength() const { return maxLength_; }

  // Selection: the characters between the anchor and the cursor.
  int cursorPosition() const { return cursor_; }
  void home(bool mark) { MoveCursor(0, mark); }
  void end(bool mark) { MoveCursor(int(text_.size()), mark); }
  void selectAll();
  void deselect() { MoveCursor(cursor_, false); }
  bool hasSelectedText() const { return anchor_ != cursor_; }
  QString selectedText() const;

  // Background (the palette's Base role) and symbol colour (its Text role).
  QColor Background() const;
  void SetBackground(const QColor& colour);
  QColor SymbolColour() const;
  void SetSymbolColour(const QColor& colour);

  // What pasting, dropping and input-method commits do with their text: it
  // is typed, through `onKeyPress` like a key, only when it is exactly one
  // character once the white space and line ends around it are removed;
  // anything else (several characters, none) is refused with one beep. The
  // text is read from each end only as far as its first character that is
  // not white space, so megabytes of text are refused as fast as two
  // characters.
  void TypeText(const QString& text);

  // Marks drawn over the cell; setting the same marks again paints nothing.
  const CellMarks& Marks() const { return marks_; }
  void SetMarks(const CellMarks& marks);

  // The pencil marks drawn in the cell while it is empty; setting the same
  // again paints nothing.
  const CellPencil& Pencil() const { return pencil_; }
  void SetPencil(const CellPencil& pencil);

  // The cell drawn `scale` times its own size (17 x 16 pixels at 1): its
  // font, edges, caret and marks with it. The widget's geometry is the
  // caller's; at 1 the cell draws exactly as it always has.
  qreal Scale() const { return scale_; }
  void SetScale(qreal scale);

  // The characters drawn for bits 0..35 of a pencil mark.
  static QString pencilGlyphs;
  // The look shared by every cell (see CellLook); the window changes it and
  // repaints the cells.
  static CellLook look;

  // Whether the arrow keys, Home and End go to other cells at once (see the
  // class comment). The focus sets it on its way in; a window that moves the
  // focus from cell to cell sets it on the cell it moves to.
  void SetArrowsLeave(bool leave) { arrowsLeave_ = leave; }

  // The key event whose character `onKeyPress` is handling, for a handler
  // that needs its modifiers; null outside the handler and for pasted,
  // dropped or composed text.
  const QKeyEvent* TypingKey() const { return typingKey_; }

  std::function<void(QObject* sender, QChar& key)> onKeyPress;
  // After every change of the text: `before` is the text it replaced;
  // `edited` tells the user's editing (typing, deleting, cutting, pasting,
  // dropping) from setText.
  std::function<void(CellEdit* cell, const QString& before, bool edited)> onTextChanged;
  // When set, asked before every edit of the user's (typing, deleting,
  // cutting) with the text it would leave; false refuses it, the text unchanged.
  std::function<bool(CellEdit* cell, const QString& after)> acceptEdit;
  // An arrow key, Home or End that leaves the cell (Qt::Key_Up ...).
  std::function<void(CellEdit* cell, int key)> onLeave;
  // What assistive technologies name a cell by; its value is its text.
  static std::function<QString(const CellEdit& cell)> accessibleNameOf;
  std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)> onMouseMove;
  // Shown on a right click or the menu key, after the cell has taken the focus.
  QMenu* popupMenu = nullptr;

  QSize sizeHint() const override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // One character through the key handler, then into the text as typed.
  // `original` is the key event that carried it, if any.
  void TypeChar(QChar ch, QKeyEvent* original);
  // What a key that brings no character does: moving, selecting, deleting,
  // copying. Returns false for a key that means nothing to the cell.
  bool EditingKey(const QKeyEvent* event);
  // A key that leaves the cell as the class comment says.
  bool Leaves(const QKeyEvent* event) const;
  // The editing operations; each changes the text at most once.
  void Insert(QChar ch);
  void Backspace();
  void Delete();
  void RemoveSelection();
  // Sets the text and the cursor (and the anchor with it) as an edit does,
  // and tells onTextChanged.
  void Edit(QString text, int cursor);
  void TextChanged(const QString& before, bool edited);
  void Copy(int mode) const;
  void MoveCursor(int position, bool mark);
  void SetRole(QPalette::ColorRole role, const QColor& colour);

  // Drawing geometry: the area inside the frame and the left edge of the
  // text in it; the cursor position nearest to x.
  QRect ContentRect() const;
  int FrameWidth() const;
  // The cell's font at its scale.
  const QFont& PaintFont() const;
  void PaintEdges(QPainter& painter, const QPalette& pal) const;
  void PaintPencil(QPainter& painter, const QRect& inside) const;
  qreal TextLeft() const;
  qreal CursorX(int position) const;
  int PositionAt(int x) const;
  void RestartBlink();

  QString text_;                    // at most maxLength_ characters
  int maxLength_ = 1;               // >= 0; a cell holds one character
  int cursor_ = 0;                  // 0..text_.size()
  int anchor_ = 0;                  // 0..text_.size(); == cursor_ when nothing is selected
  bool caretShown_ = false;         // blink phase; drawn only while the cell has the focus
  bool mouseFocusArrived_ = false;  // the focus just came from a mouse press
  bool selecting_ = false;          // a left-button drag is extending the selection
  bool arrowsLeave_ = false;        // the arrows go to other cells at once
  const QKeyEvent* typingKey_ = nullptr;  // while onKeyPress handles its character
  CellMarks marks_;
  CellPencil pencil_;
  qreal scale_ = 1;
  QFont scaledFont_;                // the font at scale_, when it is not 1
  QBasicTimer blink_;               // runs only while the cell has the focus
};

}  // namespace qtlayer
