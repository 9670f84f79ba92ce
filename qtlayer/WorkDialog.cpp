/*
 * Runs a function on a pool thread while the interface thread goes on handling events, at first
 * with the user's input held back, then under a modal box if the work is still going. Buttons, the
 * time limit and a request to close the window all end in setting `stop_`, the one flag the work
 * is handed; plain flags beside it, used on the interface thread, decide the outcome. A 100 ms
 * timer drives the limit, the status line and the prompter. The watcher's finished signal ends
 * whichever event loop is waiting, and the work's result is read after that.
 */
#include "WorkDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdlib>
#include <cstring>
#include <exception>

#ifdef MOSALIX_HAVE_XCB
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

#include "ApplicationTitle.h"
#include "Prompter.h"

namespace qtlayer {

namespace {

// Closing the dialog (Escape, the title bar's button) asks the work to stop;
// the dialog itself closes only once the work has returned.
class StopDialog : public QDialog {
 public:
  StopDialog(QWidget* parent, std::function<void()> onStop) : QDialog(parent), onStop_(std::move(onStop)) {}
  void reject() override { onStop_(); }
  // Goes round the overridden reject(), so this is what ends exec().
  void Finish() { QDialog::done(Accepted); }

 private:
  std::function<void()> onStop_;
};

// Fractions are cut, not rounded: 12.9 gives "12 s".
QString Seconds(double s) { return QString::number(int(s)) + QStringLiteral(" s"); }

#ifdef MOSALIX_HAVE_XCB
// The window manager's request to close `window` (WM_DELETE_WINDOW), seen
// before Qt, which drops it while a modal dialog stands over the window.
class CloseRequestFilter : public QAbstractNativeEventFilter {
 public:
  CloseRequestFilter(QWidget* window, std::function<void()> onClose)
      : window_(window), onClose_(std::move(onClose)) {
    // Null when the platform is not X11; the filter is then not installed and the atoms stay
    // XCB_ATOM_NONE.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 != nullptr ? x11->connection() : nullptr;
    if (connection_ == nullptr || window_ == nullptr) return;
    protocols_ = Atom("WM_PROTOCOLS");
    deleteWindow_ = Atom("WM_DELETE_WINDOW");
    qApp->installNativeEventFilter(this);
  }
  ~CloseRequestFilter() override {
    if (qApp != nullptr) qApp->removeNativeEventFilter(this);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || window_.isNull() || deleteWindow_ == XCB_ATOM_NONE) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as the window manager's are: 161 & 0x7F =
    // 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (client->format != 32 || client->type != protocols_ || client->data.data32[0] != deleteWindow_ ||
        client->window != static_cast<xcb_window_t>(window_->winId()))
      return false;
    onClose_();
    // True keeps the event from Qt, so the window does not also get it as an ordinary close.
    return true;
  }

 private:
  xcb_atom_t Atom(const char* name) const {
    // The 1 asks for an existing atom only: a name nobody has interned gives XCB_ATOM_NONE. The
    // reply is the caller's to free.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection_, 1, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection_, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  QPointer<QWidget> window_;
  std::function<void()> onClose_;
  xcb_connection_t* connection_ = nullptr;
  xcb_atom_t protocols_ = XCB_ATOM_NONE;
  xcb_atom_t deleteWindow_ = XCB_ATOM_NONE;
};
#endif

}  // namespace

double WorkDialog::Elapsed() const { return clock_.isValid() ? clock_.elapsed() / 1000.0 : 0; }

void WorkDialog::Cancel() {
  cancelled_ = true;
  stop_ = true;
}

void WorkDialog::CloseWhenDone() {
  closeWhenDone_ = true;
  Cancel();
}

// Adds to the limit, not to the time already run: a limit of 60 with 30 more becomes 90. Once a
// stop is asked for it does nothing.
void WorkDialog::Extend() {
  if (limit_ > 0 && !stop_) limit_ += ExtendSeconds;
}

WorkDialog::Outcome WorkDialog::Run(const std::function<void(const std::atomic<bool>& stop)>& work) {
  stop_ = false;
  cancelled_ = timedOut_ = shown_ = closeWhenDone_ = false;
  // A copy, so that extensions last for this run only.
  limit_ = LimitSeconds;
  clock_.start();
  running_ = true;
  // Declared before the other locals, so destroyed after them, on return and on rethrow alike. The
  // close is queued and runs from the event loop, not inside this destructor.
  struct End {
    WorkDialog* dialog;
    ~End() {
      dialog->running_ = false;
      QWidget* window = dialog->parent_ != nullptr ? dialog->parent_->window() : nullptr;
      // The close asked for meanwhile, now that the work has returned.
      if (dialog->closeWhenDone_ && window != nullptr) QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
  } end{this};
#ifdef MOSALIX_HAVE_XCB
  const CloseRequestFilter closeRequests(parent_ != nullptr ? parent_->window() : nullptr, [this] { CloseWhenDone(); });
#endif

  // Written by the worker and read after waitForFinished, which orders the two without a lock.
  std::exception_ptr failure;
  QFutureWatcher<void> watcher;
  QFuture<void> future = QtConcurrent::run([this, &work, &failure] {
    try {
      work(stop_);
    } catch (...) {
      failure = std::current_exception();
    }
  });
  watcher.setFuture(future);

  QLabel* status = nullptr;
  QPushButton* extend = nullptr;
  QTimer poll;
  poll.setInterval(100);
  auto tick = [&] {
    // Skipped once a stop is asked for, so a cancelled run is not marked as timed out too. The
    // limit is noticed at a tick, up to about 100 ms late.
    if (limit_ > 0 && Elapsed() >= limit_ && !stop_) {
      timedOut_ = true;
      stop_ = true;
    }
    if (status) {
      QString line = Status ? Status() : QString();
      // With no status, 12.4 s run and a limit of 60, the line reads "12 s sur 60 s".
      if (limit_ > 0) line += (line.isEmpty() ? QString() : QStringLiteral(" — ")) + Seconds(Elapsed()) +
                              QStringLiteral(" sur ") + Seconds(limit_);
      if (stop_) line = QStringLiteral("Arrêt en cours…");
      status->setText(line);
    }
    if (extend) extend->setEnabled(!stop_);
    if (prompter_ && !future.isFinished()) prompter_->Working(*this);
  };
  QObject::connect(&poll, &QTimer::timeout, tick);
  poll.start();
  // Called directly, since the timer fires only inside an event loop: even work that ends at once
  // is reported once.
  if (prompter_) prompter_->Working(*this);

  // Quick work: events go on (the window repaints), the user's input waits.
  {
    QEventLoop loop;
    // Connected before isFinished is tested: work that ends just after the test still quits the
    // loop, as the watcher's signal arrives through it.
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(showAfterMs, &loop, &QEventLoop::quit);
    if (!future.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  }

  if (!future.isFinished()) {
    StopDialog box(parent_, [this] { Cancel(); });
    box.setObjectName(QStringLiteral("WorkDialog"));
    box.setWindowTitle(Title.isEmpty() ? ApplicationTitle() : Title);
    box.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(Label, &box);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* bar = new QProgressBar(&box);
    bar->setRange(0, 0);  // busy: the work does not know how far it is
    bar->setTextVisible(false);
    bar->setMinimumWidth(320);
    layout->addWidget(bar);
    status = new QLabel(&box);
    layout->addWidget(status);
    auto* buttons = new QDialogButtonBox(&box);
    if (limit_ > 0 && ExtendSeconds > 0) {
      extend = buttons->addButton(QStringLiteral("Prolonger de ") + Seconds(ExtendSeconds), QDialogButtonBox::ActionRole);
      QObject::connect(extend, &QPushButton::clicked, [this] { Extend(); });
    }
    QPushButton* cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    QObject::connect(cancel, &QPushButton::clicked, [this] { Cancel(); });
    layout->addWidget(buttons);
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &box, &StopDialog::Finish);
    // Fills the status line at once instead of at the next timer tick.
    tick();
    // The window and the cell that had the keyboard get it back once the
    // dialog is gone: a window manager would see to the window, but not every
    // display has one.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    shown_ = true;
    if (!future.isFinished()) box.exec();
    shown_ = false;
    if (parent_ != nullptr) {
      parent_->window()->activateWindow();
      // The activation arrives as an event of the display: taken now, so
      // that the next key is the window's again.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (focused) focused->setFocus(Qt::OtherFocusReason);
    // Both point to children of `box`, which die with it at the end of this block, while `tick`
    // still refers to these variables.
    status = nullptr;
    extend = nullptr;
  }
  poll.stop();
  future.waitForFinished();
  if (failure) std::rethrow_exception(failure);
  // Cancelling wins: if the limit passes and "Annuler" is then pressed, both flags are set and the
  // outcome is Cancelled, even when the work ran to its end. An exception comes before either.
  if (cancelled_) return Outcome::Cancelled;
  if (timedOut_) return Outcome::TimedOut;
  return Outcome::Done;
}

}  // namespace qtlayer
