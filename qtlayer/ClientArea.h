// The window's own surface.
#pragma once

#include <QWidget>
#include <functional>

class QKeyEvent;

namespace qtlayer {

// Holds the focus when no control does, and hands the characters typed then
// to `onKeyPress`.
class ClientArea : public QWidget {
  Q_OBJECT

 public:
  explicit ClientArea(QWidget* parent = nullptr);
  std::function<void(QObject* sender, QChar& key)> onKeyPress;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qtlayer
