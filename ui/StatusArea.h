// The status line under the grid: the last message the window gave (why a
// symbol was refused, what a command did) and, when shown, the time played.
#pragma once

#include <QWidget>

class QLabel;

class StatusArea : public QWidget {
 public:
  explicit StatusArea(QWidget* parent = nullptr);

  void SetMessage(const QString& text);
  QString Message() const;
  // The time played, or hidden when `text` is empty.
  void SetClock(const QString& text);
  QString Clock() const;
  void SetScale(qreal scale);
  static int HeightAt(qreal scale);
  void SetColours(QRgb field, QRgb text);

  QLabel* MessageLabel = nullptr;
  QLabel* ClockLabel = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();
  qreal scale_ = 1;
};
