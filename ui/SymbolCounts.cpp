/*
 * Draws 36 slots side by side, each a symbol over its count, and reports which one a left click
 * falls in. Painting and hit testing share Place, so a click matches what is drawn. The setters
 * store state and ask for a repaint; a click changes nothing here but is passed to onClicked, and
 * the highlight moves when SetCounts is next given it.
 */
#include "SymbolCounts.h"

#include <QMouseEvent>
#include <QPainter>

#include "symbols.h"

namespace {

constexpr int kDesignHeight = 30;  // at 1: the symbol over its count

}  // namespace

SymbolCounts::SymbolCounts(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SymbolCounts"));
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  // Qt no longer clears the background, so paintEvent has to fill the whole rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

int SymbolCounts::HeightAt(qreal scale) { return qRound(kDesignHeight * scale); }

void SymbolCounts::SetScale(qreal scale) {
  scale_ = scale;
  update();
}

void SymbolCounts::SetColours(QRgb field, QRgb text, QRgb complete) {
  field_ = field;
  text_ = text;
  complete_ = complete;
  update();
}

void SymbolCounts::SetCounts(const std::array<int, 36>& counts, int highlighted) {
  // Unchanged values cost no repaint.
  if (counts == counts_ && highlighted == highlighted_) return;
  counts_ = counts;
  highlighted_ = highlighted;
  update();
}

QRect SymbolCounts::Place(int s) const {
  // Each right edge is the next slot's left edge, so rounding leaves no gap: at width 700 the
  // slots start at 0, 19, 38, 58 and the last ends at 700.
  const int left = width() * s / 36, right = width() * (s + 1) / 36;
  return QRect(left, 0, right - left, height());
}

void SymbolCounts::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor::fromRgba(field_));
  QFont symbolFont(QStringLiteral("Arial"));
  symbolFont.setPixelSize(std::max(6, qRound(11 * scale_)));
  symbolFont.setBold(true);
  QFont countFont(QStringLiteral("Arial"));
  countFont.setPixelSize(std::max(6, qRound(10 * scale_)));
  const int line = std::max(1, qRound(scale_));
  for (int s = 0; s < 36; ++s) {
    // Leaves the slot's last `line` pixels for the grey separator.
    const QRect place = Place(s).adjusted(0, 0, -line, 0);
    const bool complete = counts_[s] >= 36;
    if (complete) painter.fillRect(place, QColor::fromRgba(complete_));
    painter.setPen(QColor::fromRgba(text_));
    const QRect top(place.left(), place.top(), place.width(), place.height() / 2);
    // Takes the odd pixel: a height of 31 splits into 15 and 16.
    const QRect bottom(place.left(), place.top() + place.height() / 2, place.width(), place.height() - place.height() / 2);
    painter.setFont(symbolFont);
    painter.drawText(top, Qt::AlignCenter, QString(QChar::fromLatin1(mosalix::IndexSymbolChar(s))));
    painter.setFont(countFont);
    // A complete symbol reads "✓" instead of 36.
    painter.drawText(bottom, Qt::AlignCenter, complete ? QStringLiteral("✓") : QString::number(counts_[s]));
    painter.fillRect(QRect(place.right() + 1, 0, line, height()), QColor(0x80, 0x80, 0x80));
    if (s == highlighted_) {
      const QColor mark = QColor::fromRgba(kHighlight);
      const int f = 2 * line;
      painter.fillRect(QRect(place.left(), place.top(), place.width(), f), mark);
      // QRect's bottom() is the last row inside, hence the + 1.
      painter.fillRect(QRect(place.left(), place.bottom() - f + 1, place.width(), f), mark);
      painter.fillRect(QRect(place.left(), place.top(), f, place.height()), mark);
      painter.fillRect(QRect(place.right() - f + 1, place.top(), f, place.height()), mark);
    }
  }
}

void SymbolCounts::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !onClicked) return;
  const int x = event->position().toPoint().x();
  // Only x decides, as y is taken from the slot's own centre.
  for (int s = 0; s < 36; ++s)
    if (Place(s).contains(x, Place(s).center().y())) return onClicked(s);
}
