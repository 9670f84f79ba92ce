// Long work off the interface thread, under a modal dialog that shows that it
// goes on and lets the user stop it, or give it more time.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <functional>

class QWidget;

namespace qtlayer {

class Prompter;

class WorkDialog {
 public:
  explicit WorkDialog(QWidget* parent = nullptr, Prompter* prompter = nullptr)
      : parent_(parent), prompter_(prompter) {}
  // Told of the work once it has started and every 100 ms until it returns
  // (Prompter::Working); none: nobody.
  void SetPrompter(Prompter* prompter) { prompter_ = prompter; }

  QString Title;  // the dialog's caption; the application's title when empty
  QString Label;  // what is being done, above the bar
  // Read on the interface thread every 100 ms while the work runs: the line
  // under the bar (what the work has reached); may be unset.
  std::function<QString()> Status;
  // With a limit, the work is stopped once it has run that long, and the
  // outcome is TimedOut; the dialog then offers a button that gives it
  // `ExtendSeconds` more. 0: no limit.
  double LimitSeconds = 0;
  double ExtendSeconds = 0;

  enum class Outcome { Done, Cancelled, TimedOut };

  // Runs `work` on a thread of Qt's pool and returns once it has returned.
  // Meanwhile events are handled, but the user's input waits until
  // `showAfterMs` have passed, when the modal dialog shows: quick work shows
  // nothing and lets no input slip in between. `work` must return soon after
  // `stop` is set: by the "Annuler" button (or Escape, or closing the
  // dialog: Cancelled) or by the limit (TimedOut). An exception that escapes
  // `work` is thrown again here. Not reentrant.
  Outcome Run(const std::function<void(const std::atomic<bool>& stop)>& work);

  // What the buttons do: stop the work; give it `ExtendSeconds` more.
  void Cancel();
  void Extend();
  // A request to close the parent's window while the work runs (its close
  // event, or on X11 the window manager's request, which Qt would drop for a
  // window under a modal dialog): the work is stopped (Cancelled), and the
  // window is closed once Run has returned.
  void CloseWhenDone();
  // True from the start of Run until it returns.
  bool Running() const { return running_; }
  // Seconds since the work started.
  double Elapsed() const;
  // True while the dialog is on screen.
  bool Shown() const { return shown_; }

  // How long quick work runs before the dialog shows, in milliseconds.
  static constexpr int showAfterMs = 250;

 private:
  QWidget* parent_;
  Prompter* prompter_;
  std::atomic<bool> stop_{false};
  bool cancelled_ = false;
  bool timedOut_ = false;
  bool shown_ = false;
  bool running_ = false;
  bool closeWhenDone_ = false;
  double limit_ = 0;
  QElapsedTimer clock_;  // started with the work
};

}  // namespace qtlayer
