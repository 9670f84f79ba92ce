#include "BackgroundPicture.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

struct Line {
  int x0, x1, y0, y1;  // inclusive, in the picture's own coordinates
};

constexpr Line kLines[] = {
    {112, 114, 0, 655},  // vertical 1
    {229, 231, 0, 655},  // vertical 2
    {344, 346, 1, 655},  // vertical 3
    {461, 463, 1, 655},  // vertical 4
    {576, 578, 1, 655},  // vertical 5
    {0, 691, 107, 109},  // horizontal 1
    {1, 690, 217, 219},  // horizontal 2
    {0, 688, 327, 329},  // horizontal 3
    {4, 691, 437, 439},  // horizontal 4
    {4, 348, 548, 550},  // horizontal 5, left piece
    {344, 691, 547, 549},  // horizontal 5, right piece
};

}  // namespace

BackgroundPicture::BackgroundPicture(QWidget* parent) : QWidget(parent) {
  setFixedSize(692, 656);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackgroundPicture::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor(0xEC, 0xE9, 0xD8));
  for (const Line& line : kLines)
    painter.fillRect(QRect(QPoint(line.x0, line.y0), QPoint(line.x1, line.y1)), QColor(0xFF, 0x00, 0x00));
}
