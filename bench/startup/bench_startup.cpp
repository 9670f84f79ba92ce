// Prints the time from process start to the first painted frame of the main
// window, and the peak resident memory once that frame is shown, for
// - "mosalix": the real window, started exactly as the program's entry does
//   (the application object, the French catalogue, the desktop name and
//   icon, TForm3, show);
// - "empty": an empty QMainWindow with the same client size and menu bar
//   height, started the same way;
// alternated in one run (ABBA order), each start a fresh child process of
// this same binary. The parent times from just before the spawn to the line
// the child writes once its first frame is complete; the child then lets the
// window settle, reads VmHWM from /proc/self/status and exits.
//
// Usage: bench_startup [--pairs N] [--settle-ms N]
//        bench_startup --child mosalix|empty [--settle-ms N]
// Needs an X server: without DISPLAY it runs itself again under `xvfb-run -a`.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Application.h"
#include "Unit3.h"
#include "mosalix_version.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since main() began, for the child's own account of its phases.
Clock::time_point mainStart;
double SinceMain() { return std::chrono::duration<double, std::milli>(Clock::now() - mainStart).count(); }

// VmHWM and VmRSS of this process, in KiB.
void ReadMemory(long& hwm, long& rss) {
  hwm = rss = 0;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) hwm = std::atol(line.c_str() + 6);
    if (line.rfind("VmRSS:", 0) == 0) rss = std::atol(line.c_str() + 6);
  }
}

// Watches the top-level window's paint events. The window is painted first in
// a frame, its children after it, then the frame goes to the screen, all in
// one pass of the event loop: a zero timer started at the window's first paint
// fires once that whole frame is out.
class FirstFrame : public QObject {
 public:
  FirstFrame(QWidget* window, int settleMs, double appMs, double windowMs)
      : window_(window), settleMs_(settleMs), appMs_(appMs), windowMs_(windowMs) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QTimer::singleShot(0, this, [this] {
        std::printf("frame %d %d %.2f %.2f %.2f\n", window_->width(), window_->height(), appMs_, windowMs_,
                    SinceMain());
        std::fflush(stdout);
        QTimer::singleShot(settleMs_, this, [] {
          long hwm = 0, rss = 0;
          ReadMemory(hwm, rss);
          std::printf("memory %ld %ld\n", hwm, rss);
          std::fflush(stdout);
          QCoreApplication::exit(0);
        });
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* window_;
  int settleMs_;
  double appMs_, windowMs_;  // since main(): application made, window made
  bool seen_ = false;
};

int Child(const std::string& kind, int settleMs, int argc, char** argv) {
  // As the program's entry does: Qt's messages held while the application
  // object is made, a display that cannot be opened reported by our own call.
  qtlayer::Application app(argc, argv, [] {
    std::fputs("bench_startup: no display\n", stderr);
    _exit(1);
  });
  qtlayer::InstallFrenchTranslations();
  QGuiApplication::setDesktopFileName(QStringLiteral("mosalix"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/mosalix/mosalix.png")));
  const double appMs = SinceMain();
  QWidget* window = nullptr;
  if (kind == "mosalix") {
    Form3 = new TForm3;
    // The commands the program adds, with the choices remembered (run under
    // tests/support/fresh_home.sh for none: the default size).
    Form3->AddGameCommands();
    Form3->AddViewCommands();
    window = Form3;
  } else {
    // The same client size as the real window, under a menu bar of the same height.
    auto* empty = new QMainWindow;
    empty->setWindowTitle(QStringLiteral("Mosalix v" MOSALIX_VERSION));
    empty->menuBar()->addMenu(QStringLiteral("fichier"));
    auto* client = new QWidget(empty);
    client->setFixedSize(696, 694);
    empty->setCentralWidget(client);
    window = empty;
  }
  FirstFrame watch(window, settleMs, appMs, SinceMain());
  window->show();
  const int rc = app.exec();
  delete window;
  return rc;
}

struct Sample {
  double frameMs = -1;
  int width = 0, height = 0;  // of the window at its first frame
  // The child's own clock, from its main(): application object ready, window
  // made, first frame out.
  double appMs = 0, windowMs = 0, childFrameMs = 0;
  long hwmKiB = 0;
  long rssKiB = 0;
};

// Spawns `self --child kind` and reads its two lines.
Sample Spawn(const std::string& self, const std::string& kind, int settleMs) {
  Sample sample;
  int out[2];
  if (pipe(out) != 0) return sample;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  const std::string settle = std::to_string(settleMs);
  const char* args[] = {self.c_str(), "--child", kind.c_str(), "--settle-ms", settle.c_str(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, self.c_str(), &actions, nullptr, const_cast<char* const*>(args), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return sample;
  }
  std::string pending;
  char buffer[256];
  for (;;) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    const auto now = Clock::now();
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.rfind("frame ", 0) == 0) {
        sample.frameMs = std::chrono::duration<double, std::milli>(now - start).count();
        std::sscanf(line.c_str(), "frame %d %d %lf %lf %lf", &sample.width, &sample.height, &sample.appMs,
                    &sample.windowMs, &sample.childFrameMs);
      }
      if (line.rfind("memory ", 0) == 0) std::sscanf(line.c_str(), "memory %ld %ld", &sample.hwmKiB, &sample.rssKiB);
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) sample.frameMs = -1;
  return sample;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  mainStart = Clock::now();
  int pairs = 15;
  int settleMs = 300;
  std::string child;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--child") && i + 1 < argc) child = argv[++i];
    else if (!std::strcmp(argv[i], "--pairs") && i + 1 < argc) pairs = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--settle-ms") && i + 1 < argc) settleMs = std::max(0, std::atoi(argv[++i]));
  }
  if (!child.empty()) return Child(child, settleMs, argc, argv);

  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    // One X server for every child of the run.
    std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                            const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("bench_startup: no DISPLAY and xvfb-run cannot be started");
    return 2;
  }

  // A private runtime folder for the children, so that Qt has nothing to say
  // about a missing one.
  std::string runtimeDir;
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    char tmpl[] = "/tmp/bench-startup-XXXXXX";
    if (mkdtemp(tmpl)) {
      runtimeDir = tmpl;
      setenv("XDG_RUNTIME_DIR", tmpl, 1);
    }
  }
  struct RemoveDir {
    const std::string& dir;
    ~RemoveDir() {
      if (!dir.empty()) rmdir(dir.c_str());
    }
  } removeDir{runtimeDir};

  char self[4096];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 2;
  self[len] = '\0';

  std::printf("platform: %s, DISPLAY=%s; %d pairs, settle %d ms before reading memory\n",
              std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "xcb (default)",
              std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "-", pairs, settleMs);
  // One start of each, untimed, so that both find the libraries and fonts in
  // the page cache.
  const Sample firstEmpty = Spawn(self, "empty", 0);
  const Sample firstApp = Spawn(self, "mosalix", 0);
  std::printf("window sizes at the first frame: mosalix %dx%d, empty %dx%d\n", firstApp.width, firstApp.height,
              firstEmpty.width, firstEmpty.height);

  std::vector<double> app, empty, ratios, hwmApp, hwmEmpty, rssApp, rssEmpty;
  std::vector<double> phase[2][3];  // [mosalix, empty][application, window made, frame], child's clock
  int failures = 0;
  std::printf("%5s  %12s  %12s  %7s  %14s  %14s\n", "pair", "mosalix ms", "empty ms", "ratio", "HWM mos KiB",
              "HWM empty KiB");
  for (int p = 0; p < pairs; ++p) {
    // ABBA: the order alternates so that neither kind always goes first.
    Sample a, e;
    if (p % 2 == 0) {
      a = Spawn(self, "mosalix", settleMs);
      e = Spawn(self, "empty", settleMs);
    } else {
      e = Spawn(self, "empty", settleMs);
      a = Spawn(self, "mosalix", settleMs);
    }
    if (a.frameMs < 0 || e.frameMs < 0) {
      ++failures;
      std::printf("%5d  a child failed\n", p + 1);
      continue;
    }
    app.push_back(a.frameMs);
    empty.push_back(e.frameMs);
    ratios.push_back(a.frameMs / e.frameMs);
    hwmApp.push_back(static_cast<double>(a.hwmKiB));
    hwmEmpty.push_back(static_cast<double>(e.hwmKiB));
    rssApp.push_back(static_cast<double>(a.rssKiB));
    rssEmpty.push_back(static_cast<double>(e.rssKiB));
    const Sample* both[2] = {&a, &e};
    for (int k = 0; k < 2; ++k) {
      phase[k][0].push_back(both[k]->appMs);
      phase[k][1].push_back(both[k]->windowMs - both[k]->appMs);
      phase[k][2].push_back(both[k]->childFrameMs - both[k]->windowMs);
    }
    std::printf("%5d  %12.1f  %12.1f  %7.2f  %14ld  %14ld\n", p + 1, a.frameMs, e.frameMs, a.frameMs / e.frameMs,
                a.hwmKiB, e.hwmKiB);
    std::fflush(stdout);
  }
  if (app.empty()) return 1;
  const double mApp = Median(app), mEmpty = Median(empty);
  std::printf("\nstart to first painted frame, median of %zu pairs: mosalix %.1f ms, empty %.1f ms\n", app.size(),
              mApp, mEmpty);
  for (int k = 0; k < 2; ++k)
    std::printf("  %-7s inside the process, medians: main() to application ready %.1f ms, window made %.1f ms, "
                "shown to first frame %.1f ms\n",
                k == 0 ? "mosalix" : "empty", Median(phase[k][0]), Median(phase[k][1]), Median(phase[k][2]));
  std::printf("ratio of the medians %.2f, median of the pair ratios %.2f (target <= 1.5)\n", mApp / mEmpty,
              Median(ratios));
  const double dHwm = (Median(hwmApp) - Median(hwmEmpty)) / 1024.0;
  std::printf("peak resident memory (VmHWM) after the first frame + %d ms: mosalix %.1f MiB, empty %.1f MiB, "
              "difference %+.1f MiB (target <= +10)\n",
              settleMs, Median(hwmApp) / 1024.0, Median(hwmEmpty) / 1024.0, dHwm);
  std::printf("resident memory (VmRSS) then: mosalix %.1f MiB, empty %.1f MiB, difference %+.1f MiB\n",
              Median(rssApp) / 1024.0, Median(rssEmpty) / 1024.0, (Median(rssApp) - Median(rssEmpty)) / 1024.0);
  return failures ? 1 : 0;
}
