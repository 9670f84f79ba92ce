// The picture beneath the cells: a beige field with the red lines that show
// through the gaps between the 6 x 6 boxes.
#pragma once

#include <QWidget>

// 692 x 656, two colours: field #ECE9D8 and lines #FF0000. Lines are 3 pixels
// thick; some stop a few pixels short of the edges and the fifth horizontal
// line steps up by one pixel at its middle, as the picture was first drawn.
// Painted from its table of lines at each paint, so no bitmap is kept.
class BackgroundPicture : public QWidget {
 public:
  explicit BackgroundPicture(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
