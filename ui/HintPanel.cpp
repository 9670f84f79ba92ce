#include "HintPanel.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>
#include <limits>

#include "CellLayout.h"

namespace {

// The grid's extent in the client area (its cells: CellLayout.h).
constexpr int kGridLeft = 2, kGridTop = 2, kGridRight = 693, kGridBottom = 657;
constexpr int kInset = 4;          // between the panel and the grid's edge
constexpr int kFullWidth = kGridRight - kGridLeft + 1 - 2 * kInset;
constexpr int kHalfWidth = 340;

}  // namespace

HintPanel::HintPanel(QWidget* client) : QLabel(client) {
  setObjectName(QStringLiteral("HintPanel"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setWordWrap(true);
  setTextFormat(Qt::PlainText);
  // The application's plain font, not the cells' bold one it would inherit:
  // each property set, so that none is taken from the client area.
  QFont plain = QApplication::font();
  plain.setFamily(plain.family());
  plain.setPointSizeF(plain.pointSizeF());
  plain.setWeight(QFont::Normal);
  setFont(plain);
  setMargin(4);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
  pal.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
  setPalette(pal);
  hide();
}

std::vector<QRect> HintPanel::Places(int height) {
  const int left = kGridLeft + kInset, top = kGridTop + kInset;
  const int bottom = kGridBottom - kInset - height + 1;
  const int right = kGridRight - kInset - kHalfWidth + 1;
  return {
      QRect(left, bottom, kFullWidth, height), QRect(left, top, kFullWidth, height),
      QRect(right, bottom, kHalfWidth, height), QRect(left, bottom, kHalfWidth, height),
      QRect(right, top, kHalfWidth, height),    QRect(left, top, kHalfWidth, height),
  };
}

void HintPanel::ShowAbout(const QString& text, const std::vector<int>& cells) {
  setText(text);
  // Each place is as high as the text needs at its width; the first of
  // those that cover the fewest of `cells` is taken.
  QRect best;
  int fewest = std::numeric_limits<int>::max();
  for (int width : {kFullWidth, kHalfWidth}) {
    const int height = heightForWidth(width);
    for (const QRect& place : Places(height)) {
      if (place.width() != width) continue;
      int covered = 0;
      for (int n : cells) covered += place.intersects(cell_layout::CellRect(n));
      if (covered < fewest) {
        fewest = covered;
        best = place;
      }
    }
  }
  setGeometry(best);
  raise();
  show();
}
