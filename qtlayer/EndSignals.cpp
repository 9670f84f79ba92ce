/*
 * Carries a caught signal from its handler to the event loop, where ended_ is called at most once.
 * The constructor opens the pipe, attaches the notifier and only then installs Caught; the
 * destructor undoes this in reverse. The pipe and the saved actions are shared by the whole
 * process, so a second live object would overwrite them.
 */
#include "EndSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace qtlayer {

namespace {

constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

int pipeEnds[2] = {-1, -1};  // read, write: the handler's only way to the loop
struct sigaction formerActions[3];

void Caught(int signal) {
  // write() may change errno, which the interrupted code may be about to test.
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  // Non-blocking: a full pipe already holds a signal to tell.
  [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &number, 1);
  errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void(int signal)> ended, QObject* parent)
    : QObject(parent), ended_(std::move(ended)) {
  if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
    // The -1 also tells the destructor that there is nothing to undo.
    pipeEnds[0] = pipeEnds[1] = -1;
    return;  // the signals keep their usual effect
  }
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::Read);
  struct sigaction action {};
  action.sa_handler = Caught;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &action, &formerActions[i]);
}

EndSignals::~EndSignals() {
  if (pipeEnds[0] < 0) return;
  // Handlers go back before the pipe closes, or a late signal would write to a closed descriptor.
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &formerActions[i], nullptr);
  delete notifier_;
  close(pipeEnds[0]);
  close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void EndSignals::Read() {
  unsigned char number = 0;
  int first = 0;
  // Reads until the pipe is empty: with 15 then 2 waiting, first stays 15.
  while (read(pipeEnds[0], &number, 1) == 1) {
    if (first == 0) first = number;
  }
  if (first == 0 || told_) return;
  told_ = true;
  ended_(first);
}

}  // namespace qtlayer
