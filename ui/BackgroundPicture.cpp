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
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void BackgroundPicture::SetScale(qreal scale, QPoint at) {
  scale_ = scale;
  at_ = at;
  auto s = [scale](int v) { return qRound(v * scale); };
  setFixedSize(s(at.x() + kWidth) - s(at.x()), s(at.y() + kHeight) - s(at.y()));
  update();
}

void BackgroundPicture::SetColours(QRgb field, QRgb lines) {
  field_ = QColor::fromRgba(field);
  lines_ = QColor::fromRgba(lines);
  update();
}

void BackgroundPicture::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), field_);
  if (scale_ == 1) {
    for (const Line& line : kLines) painter.fillRect(QRect(QPoint(line.x0, line.y0), QPoint(line.x1, line.y1)), lines_);
    return;
  }
  // Each edge scaled as the client area's coordinates are, then brought back
  // to the picture's own.
  auto s = [this](int v) { return qRound(v * scale_); };
  const int left = s(at_.x()), top = s(at_.y());
  for (const Line& line : kLines)
    painter.fillRect(QRect(QPoint(s(at_.x() + line.x0) - left, s(at_.y() + line.y0) - top),
                           QPoint(s(at_.x() + line.x1 + 1) - left - 1, s(at_.y() + line.y1 + 1) - top - 1)),
                     lines_);
}
