// The signals that end a program from outside (SIGTERM from a shutdown or a
// `kill`, SIGINT from Ctrl-C, SIGHUP from the end of a session), brought to
// the event loop: the handler only writes the signal's number into a pipe,
// which a socket notifier reads on the interface thread.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace qtlayer {

class EndSignals : public QObject {
 public:
  // Catches the three signals from now on; `ended` is called on the
  // interface thread, from the event loop, with the first one's number
  // (those after it are dropped). One object at a time.
  explicit EndSignals(std::function<void(int signal)> ended, QObject* parent = nullptr);
  // The signals' former handlers come back.
  ~EndSignals() override;

 private:
  void Read();
  std::function<void(int signal)> ended_;
  QSocketNotifier* notifier_ = nullptr;
  bool told_ = false;
};

}  // namespace qtlayer
