// The strip of the 36 symbols under the grid: how many of each the grid
// holds (of 36), the complete ones marked; a click highlights the symbol as
// "Surligner" does.
#pragma once

#include <QWidget>
#include <array>
#include <functional>

class SymbolCounts : public QWidget {
 public:
  explicit SymbolCounts(QWidget* parent = nullptr);

  // counts[s]: the cells holding symbol s (0..35); `highlighted`: -1 or s.
  void SetCounts(const std::array<int, 36>& counts, int highlighted);
  const std::array<int, 36>& Counts() const { return counts_; }
  // The strip's height at `scale` for its width.
  static int HeightAt(qreal scale);
  void SetScale(qreal scale);
  // The place of symbol s in the strip.
  QRect Place(int s) const;
  // The colours of the strip: field, text, a complete symbol's field.
  void SetColours(QRgb field, QRgb text, QRgb complete);

  std::function<void(int symbol)> onClicked;

  static constexpr QRgb kComplete = 0xFFC0DCC0;
  static constexpr QRgb kHighlight = 0xFF9A30C0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::array<int, 36> counts_{};
  int highlighted_ = -1;
  qreal scale_ = 1;
  QRgb field_ = 0xFFFFFFFF, text_ = 0xFF000000, complete_ = kComplete;
};
