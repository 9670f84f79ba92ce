/*
 * Keeps a message at the left and an optional clock at the right of one strip. Scale, clock text
 * and resizing all lead to Place, which shares out the width; a new message needs no layout, as
 * its label already fills what the clock leaves.
 */
#include "StatusArea.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace {

constexpr int kDesignHeight = 20;

}  // namespace

StatusArea::StatusArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StatusArea"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  MessageLabel = new QLabel(this);
  MessageLabel->setObjectName(QStringLiteral("StatusMessage"));
  MessageLabel->setTextFormat(Qt::PlainText);
  ClockLabel = new QLabel(this);
  ClockLabel->setObjectName(QStringLiteral("StatusClock"));
  ClockLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ClockLabel->hide();
  // Sets the font of both labels, so both must exist by now.
  SetScale(1);
}

int StatusArea::HeightAt(qreal scale) { return qRound(kDesignHeight * scale); }

void StatusArea::SetScale(qreal scale) {
  scale_ = scale;
  // The application's plain font, scaled with the grid.
  QFont plain = QApplication::font();
  plain.setFamily(plain.family());
  // Starts from the application's font each time, so repeated calls do not compound.
  plain.setPointSizeF(plain.pointSizeF() * scale);
  plain.setWeight(QFont::Normal);
  MessageLabel->setFont(plain);
  ClockLabel->setFont(plain);
  Place();
}

void StatusArea::SetColours(QRgb field, QRgb text) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor::fromRgba(field));
  pal.setColor(QPalette::WindowText, QColor::fromRgba(text));
  setPalette(pal);
}

void StatusArea::SetMessage(const QString& text) {
  MessageLabel->setText(text);
  MessageLabel->setToolTip(text);
}

QString StatusArea::Message() const { return MessageLabel->text(); }

void StatusArea::SetClock(const QString& text) {
  ClockLabel->setText(text);
  ClockLabel->setVisible(!text.isEmpty());
  Place();
}

// isVisible would also be false while the strip itself is not shown.
QString StatusArea::Clock() const { return ClockLabel->isHidden() ? QString() : ClockLabel->text(); }

void StatusArea::resizeEvent(QResizeEvent*) { Place(); }

void StatusArea::Place() {
  const int margin = qRound(4 * scale_);
  const int clockWidth = ClockLabel->isHidden() ? 0 : ClockLabel->sizeHint().width() + margin;
  ClockLabel->setGeometry(width() - clockWidth - margin, 0, clockWidth, height());
  // At scale 1, width 400 and a clock hint of 50, the message gets 334 pixels from x 4 and the
  // clock starts at 342.
  MessageLabel->setGeometry(margin, 0, std::max(0, width() - clockWidth - 3 * margin), height());
}
