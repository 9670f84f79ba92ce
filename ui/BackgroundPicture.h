// The picture beneath the cells: a beige field with the red lines that show
// through the gaps between the 6 x 6 boxes.
#pragma once

#include <QColor>
#include <QWidget>

// 692 x 656, two colours: field #ECE9D8 and lines #FF0000. Lines are 3 pixels
// thick; some stop a few pixels short of the edges and the fifth horizontal
// line steps up by one pixel at its middle, as the picture was first drawn.
// Painted from its table of lines at each paint, so no bitmap is kept: at a
// zoom the same table is drawn at the scale, as sharp as at 1.
class BackgroundPicture : public QWidget {
 public:
  explicit BackgroundPicture(QWidget* parent = nullptr);

  static constexpr int kWidth = 692, kHeight = 656;
  static constexpr QRgb kField = 0xFFECE9D8, kLineColour = 0xFFFF0000;

  // `scale` times its size; `at` is where its top left corner lies in the
  // window's client area at 1, so that each line lands where the gaps
  // between the cells fall once they are scaled by the same rounding.
  void SetScale(qreal scale, QPoint at);
  void SetColours(QRgb field, QRgb lines);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  qreal scale_ = 1;
  QPoint at_{3, 2};
  QColor field_ = QColor::fromRgba(kField);
  QColor lines_ = QColor::fromRgba(kLineColour);
};
