// Prints the costs a user feels in the running window:
// - FormMouseMove on an empty cell and EditKeyPress of an accepted symbol,
//   each called directly with the cell as sender and delivered as a real
//   QMouseEvent / QKeyEvent through QApplication::sendEvent, over at least
//   10,000 events (median, p90, mean in microseconds, and the heap blocks
//   taken per event);
// - the same two handlers when every cell is found by composing its name
//   (FindCell) instead of through the window's direct index;
// - the parts of one event: the rebuild of the tables from the 1296 cells,
//   and the same rebuild on a grid held in memory;
// - pastes of 2 characters, 1 MiB and 4 MiB into a cell, each refused with
//   one beep;
// - a whole solution run of a grid file in the window, the pause after each
//   placement set to 0: total time, placements, time per placement, visits;
// - the keys of the grid: an arrow key moving the focus to the next cell,
//   Ctrl+Z taking a typed symbol back, each through QApplication::sendEvent;
// - "Indice" on a puzzle of each level made by "Nouvelle grille" (fixed
//   seeds): from the request to the hint painted, for every hint of a walk
//   from the puzzle to its solution that applies each one before asking for
//   the next (--hints N: the first N only).
//
// Usage: bench_window [grid.sdk [solution.sdk]] [--events N] [--runs N] [--hints N]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise
// (QT_QPA_PLATFORM=xcb under xvfb-run for a real X server).
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Application.h"
#include "CellEdit.h"
#include "Dialogs.h"
#include "HintPanel.h"
#include "NewPuzzleDialog.h"
#include "MessageBoxes.h"
#include "System.h"
#include "Unit3.h"
#include "free_tables.h"
#include "geometry.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "solver.h"
#include "symbols.h"
#include "scripted_prompter.h"

// What the windows of this benchmark ask through their boxes and dialogs.
ScriptedPrompter prompts;

#ifndef MOSALIX_TEST_GRID_DIR
#define MOSALIX_TEST_GRID_DIR "."
#endif

// Heap blocks taken on the main thread, counted by wrapping glibc's
// allocator (not under the sanitizers, which bring their own).
#if defined(__SANITIZE_ADDRESS__)
#define MOSALIX_COUNT_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOSALIX_COUNT_BLOCKS 0
#endif
#endif
#if !defined(MOSALIX_COUNT_BLOCKS) && defined(__GLIBC__)
#define MOSALIX_COUNT_BLOCKS 1
#endif
#ifndef MOSALIX_COUNT_BLOCKS
#define MOSALIX_COUNT_BLOCKS 0
#endif

namespace {
thread_local bool countingThread = false;  // set on the main thread only
unsigned long heapBlocks = 0;
}  // namespace

#if MOSALIX_COUNT_BLOCKS
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* malloc(std::size_t size) noexcept {
  if (countingThread) ++heapBlocks;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  if (countingThread) ++heapBlocks;
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
  if (countingThread) ++heapBlocks;
  return __libc_realloc(block, size);
}
}
#endif

namespace {

using Clock = std::chrono::steady_clock;
using mosalix::kCellCount;
using qtlayer::CellEdit;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
  std::size_t count = 0;
  double median = 0, p90 = 0, mean = 0;
  double blocks = -1;  // heap blocks taken per event, < 0 when not counted
};

Stats Summarise(std::vector<double> samples) {
  Stats s;
  s.count = samples.size();
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  s.median = samples[samples.size() / 2];
  s.p90 = samples[samples.size() * 9 / 10];
  double sum = 0;
  for (double v : samples) sum += v;
  s.mean = sum / static_cast<double>(samples.size());
  return s;
}

void PrintRow(const char* what, const Stats& s) {
  char blocks[32] = "-";
  if (s.blocks >= 0) std::snprintf(blocks, sizeof blocks, "%.1f", s.blocks);
  std::printf("  %-58s %7zu  %9.2f  %9.2f  %9.2f  %7s\n", what, s.count, s.median, s.p90, s.mean, blocks);
  std::fflush(stdout);
}

void PrintHeader(const char* title) {
  std::printf("\n%s\n  %-58s %7s  %9s  %9s  %9s  %7s\n", title, "what (microseconds per event)", "events", "median",
              "p90", "mean", "blocks");
}

// The window, counting the visits at which the solver lets events run and
// the texts it writes. A run that goes on far beyond any sane number of
// visits is stopped as Escape would stop it.
class CountingForm : public TForm3 {
 public:
  void ProcessPendingEvents() override {
    if (++visits == visitLimit) mosalix::StopRequested = true;
    TForm3::ProcessPendingEvents();
  }
  void WriteCellText(int n, char ch) override {
    ++writes;
    TForm3::WriteCellText(n, ch);
  }
  long visits = 0;
  long writes = 0;
  long visitLimit = 0;
};

CountingForm* form = nullptr;

char TextChar(const QString& text) { return text.isEmpty() ? '\0' : text[0].toLatin1(); }

// The cells read the way code that does not keep an index would: each one
// found by composing its name.
class NamedCells : public mosalix::CellTexts {
 public:
  char ReadCellText(int n) const override { return TextChar(form->FindCell(n)->text()); }
  void WriteCellText(int n, char ch) override {
    form->FindCell(n)->setText(ch == '\0' ? QString() : QString(QChar::fromLatin1(ch)));
  }
};

std::string CandidatesByName(int n) {
  NamedCells cells;
  mosalix::BuildFreeTables(cells);
  return mosalix::CellCandidates(n);
}

// FormMouseMove as it would be with every cell found by name.
void FormMouseMoveByName(QObject* sender) {
  const int n = mosalix::CellNumberFromName(sender->objectName().toStdString());
  CellEdit* cell = form->FindCell(n);
  if (!cell->text().isEmpty()) {
    cell->setToolTip(QString());
    return;
  }
  cell->setToolTip(QString::fromStdString(CandidatesByName(n)));
}

// EditKeyPress as it would be with every cell found by name.
void EditKeyPressByName(QObject* sender, QChar& key) {
  if (key.unicode() == 8) return;
  if (key.unicode() >= u'a' && key.unicode() <= u'z') key = QChar(key.unicode() - (u'a' - u'A'));
  const char16_t code = key.unicode();
  const int n = mosalix::CellNumberFromName(sender->objectName().toStdString());
  if (code > 127 || !mosalix::IsSymbol(static_cast<char>(code)) ||
      CandidatesByName(n).find(static_cast<char>(code)) == std::string::npos) {
    key = QChar();
    qtlayer::Beep();
  }
}

// The empty cells of the window and, for each, a symbol it accepts.
struct Target {
  int n;
  char symbol;
};

std::vector<Target> EmptyCellsWithCandidate() {
  mosalix::BuildFreeTables(*form);
  std::vector<Target> targets;
  for (int n = 1; n <= kCellCount; ++n) {
    if (form->ReadCellText(n) != '\0') continue;
    const std::string cand = mosalix::CellCandidates(n);
    if (!cand.empty()) targets.push_back({n, cand[cand.size() / 2]});
  }
  return targets;
}

// Times `one(target)` once per event, cycling over the targets; `after` runs
// untimed after each event (to undo what the event did).
template <typename One, typename After>
Stats Measure(const std::vector<Target>& targets, int events, One one, After after) {
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(events));
  const int warmUp = std::min(events / 10 + 1, 500);
  unsigned long blocks = 0;
  for (int i = -warmUp; i < events; ++i) {
    const Target& t = targets[static_cast<std::size_t>((i + warmUp) % static_cast<int>(targets.size()))];
    const unsigned long blocksBefore = heapBlocks;
    const auto start = Clock::now();
    one(t);
    const auto end = Clock::now();
    const unsigned long blocksTaken = heapBlocks - blocksBefore;
    after(t);
    if (i >= 0) {
      samples.push_back(Us(end - start));
      blocks += blocksTaken;
    }
    // Let the window repaint now and then, as it would between real events.
    if ((i + warmUp) % 256 == 255) QCoreApplication::processEvents();
  }
  Stats stats = Summarise(std::move(samples));
  if (MOSALIX_COUNT_BLOCKS) stats.blocks = static_cast<double>(blocks) / events;
  return stats;
}

template <typename One>
Stats Measure(const std::vector<Target>& targets, int events, One one) {
  return Measure(targets, events, one, [](const Target&) {});
}

Qt::Key KeyOf(char symbol) { return static_cast<Qt::Key>(symbol); }  // Qt::Key_0.. and Qt::Key_A.. are ASCII

bool failed = false;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("  FAILED: %s\n", what);
    failed = true;
  }
}

void HandlerFigures(const char* title, int events, int namedEvents) {
  const std::vector<Target> targets = EmptyCellsWithCandidate();
  std::printf("\n== %s: %d empty cells\n", title, static_cast<int>(targets.size()));
  if (targets.empty()) return;
  PrintHeader("Hover, FormMouseMove on an empty cell");

  int wrongTips = 0;
  const Stats moveDirect = Measure(targets, events, [](const Target& t) {
    form->FormMouseMove(form->Cell(t.n), Qt::NoModifier, 8, 8);
  }, [&](const Target& t) {
    if (form->Cell(t.n)->toolTip().isEmpty()) ++wrongTips;
  });
  PrintRow("handler called, cell as sender (direct index)", moveDirect);
  Check(wrongTips == 0, "a hover left an empty cell without its candidates");

  const Stats moveEvent = Measure(targets, events, [](const Target& t) {
    CellEdit* cell = form->Cell(t.n);
    const QPointF local(8, 8);
    QMouseEvent move(QEvent::MouseMove, local, cell->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(cell, &move);
  });
  PrintRow("QMouseEvent through QApplication::sendEvent", moveEvent);

  const Stats moveNamed = Measure(targets, namedEvents, [](const Target& t) {
    FormMouseMoveByName(form->Cell(t.n));
  });
  PrintRow("handler with every cell found by name (FindCell)", moveNamed);

  PrintHeader("Key filter, EditKeyPress of an accepted symbol");
  int refused = 0;
  const Stats keyDirect = Measure(targets, events, [&](const Target& t) {
    QChar key = QChar::fromLatin1(t.symbol);
    form->EditKeyPress(form->Cell(t.n), key);
    if (key.isNull()) ++refused;
  });
  PrintRow("handler called, cell as sender (direct index)", keyDirect);
  Check(refused == 0, "the key filter refused a candidate");

  int notInCell = 0;
  const Stats keyEvent = Measure(targets, events, [](const Target& t) {
    const char text[2] = {t.symbol, '\0'};
    QKeyEvent press(QEvent::KeyPress, KeyOf(t.symbol), Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(form->Cell(t.n), &press);
  }, [&](const Target& t) {
    if (form->ReadCellText(t.n) != t.symbol) ++notInCell;
    form->WriteCellText(t.n, '\0');
  });
  PrintRow("QKeyEvent through QApplication::sendEvent (symbol inserted)", keyEvent);
  Check(notInCell == 0, "a typed candidate did not reach its cell");

  refused = 0;
  const Stats keyNamed = Measure(targets, namedEvents, [&](const Target& t) {
    QChar key = QChar::fromLatin1(t.symbol);
    EditKeyPressByName(form->Cell(t.n), key);
    if (key.isNull()) ++refused;
  });
  PrintRow("handler with every cell found by name (FindCell)", keyNamed);
  Check(refused == 0, "the by-name key filter refused a candidate");

  PrintHeader("Parts of one event");
  PrintRow("BuildFreeTables on the window's 1296 cells",
           Measure(targets, events, [](const Target&) { mosalix::BuildFreeTables(*form); }));
  mosalix::MemoryGrid memory;
  for (int n = 1; n <= kCellCount; ++n) memory.WriteCellText(n, form->ReadCellText(n));
  PrintRow("BuildFreeTables on the same grid in memory",
           Measure(targets, events, [&](const Target&) { mosalix::BuildFreeTables(memory); }));
  PrintRow("FindCell of one cell (findChild by name)",
           Measure(targets, namedEvents, [](const Target& t) { (void)form->FindCell(t.n); }));
}

// Pastes of texts of several characters into empty cells, each refused with
// one beep: the time must not grow with the text's length.
void PasteFigures(int events) {
  const std::vector<Target> targets = EmptyCellsWithCandidate();
  if (targets.empty()) return;
  PrintHeader("Paste refused, Shift+Insert through QApplication::sendEvent into an empty cell");
  const QString line = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ\n");
  struct Size {
    const char* what;
    qsizetype characters;
  };
  for (const Size& size : {Size{"2 symbols", 2}, Size{"1 MiB of lines of symbols", 1 << 20},
                           Size{"4 MiB of lines of symbols", 4 << 20}}) {
    QString text = line.repeated(size.characters / line.size() + 1);
    text.truncate(size.characters);
    QGuiApplication::clipboard()->setText(text);
    int pastes = 0, beeps = 0, changed = 0;
    const Stats stats = Measure(targets, std::min(events, 200), [&](const Target& t) {
      const int before = qtlayer::BeepCount();
      QKeyEvent paste(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
      QApplication::sendEvent(form->Cell(t.n), &paste);
      beeps += qtlayer::BeepCount() - before;
      ++pastes;
    }, [&](const Target& t) { changed += form->ReadCellText(t.n) != '\0'; });
    PrintRow(size.what, stats);
    Check(beeps == pastes, "a refused paste did not beep exactly once");
    Check(changed == 0, "a refused paste changed its cell");
  }
}

// Loads `path` through "Ouvrir", the dialog answered by the bench.
bool Open(const std::string& path) {
  prompts.file = [&](qtlayer::FileDialog& dialog) {
    dialog.FileName = QString::fromStdString(path);
    return true;
  };
  bool error = false;
  prompts.message = [&](const QString& text, bool) {
    std::printf("  message: %s\n", text.toUtf8().constData());
    error = true;
  };
  form->Ouvrir1->trigger();
  prompts.file = nullptr;
  prompts.message = nullptr;
  return !error;
}

int EmptyCount() {
  int empty = 0;
  for (int n = 1; n <= kCellCount; ++n) empty += form->ReadCellText(n) == '\0';
  return empty;
}

void RunFigures(const std::string& grid, const std::string& solution, int runs) {
  std::printf("\n== Solution run in the window: %s, pause after each placement 0 ms\n", grid.c_str());
  mosalix::MemoryGrid expected;
  const bool haveSolution =
      !solution.empty() && mosalix::gridfile::Load(solution, expected).status == mosalix::gridfile::LoadStatus::Complete;
  std::vector<double> totals, perPlacement, perVisit;
  for (int r = 0; r < runs; ++r) {
    if (!Open(grid)) {
      Check(false, "the grid file did not load");
      return;
    }
    QCoreApplication::processEvents();
    const int emptyBefore = EmptyCount();
    form->pauseMs = 0;
    form->visits = 0;
    form->writes = 0;
    form->visitLimit = 5'000'000;
    const auto start = Clock::now();
    form->Button1->click();
    const double ms = Ms(Clock::now() - start);
    const int placed = emptyBefore - EmptyCount();
    int wrong = 0;
    if (haveSolution)
      for (int n = 1; n <= kCellCount; ++n) wrong += form->ReadCellText(n) != expected.ReadCellText(n);
    form->visitLimit = 0;
    std::printf("  run %d: %.1f ms, %d placements (%ld texts written), %.3f ms per placement, %ld visits (%.2f us per "
                "visit)%s\n",
                r + 1, ms, placed, form->writes, placed ? ms / placed : 0.0, form->visits,
                1000.0 * ms / static_cast<double>(form->visits),
                haveSolution ? (wrong ? ", cells differ from the solution" : ", cells equal the solution") : "");
    Check(form->visits < 5'000'000, "the run went on past 5,000,000 visits and was stopped");
    Check(placed > 0 && !form->Running() && form->Button1->isEnabled(), "the run placed nothing or did not end");
    Check(wrong == 0, "the run did not lead to the solution");
    totals.push_back(ms);
    perPlacement.push_back(placed ? ms / placed : 0.0);
    perVisit.push_back(1000.0 * ms / static_cast<double>(form->visits));
  }
  const Stats t = Summarise(totals), p = Summarise(perPlacement), v = Summarise(perVisit);
  std::printf("  median of %zu runs: %.1f ms total, %.3f ms per placement (target <= 10), %.2f us per visit\n", t.count,
              t.median, p.median, v.median);
}

// Keys that move and take back, on the cells of the window as it stands.
void KeyFigures(int events) {
  std::vector<Target> all;
  for (int n = 1; n <= kCellCount; ++n)
    if (mosalix::ColumnOf(n) < mosalix::kSide - 1) all.push_back({n, '\0'});
  PrintHeader("Keys of the grid, through QApplication::sendEvent");
  int lost = 0;
  const Stats arrow = Measure(all, events, [](const Target& t) {
    CellEdit* cell = form->Cell(t.n);
    cell->setFocus(Qt::TabFocusReason);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(cell, &right);
  }, [&](const Target& t) { lost += QApplication::focusWidget() != form->Cell(t.n + 1); });
  PrintRow("Right arrow: the focus to the next cell (setFocus included)", arrow);
  Check(lost == 0, "an arrow did not move the focus to the next cell");

  const std::vector<Target> targets = EmptyCellsWithCandidate();
  int kept = 0;
  std::vector<double> samples;
  for (int i = 0; i < std::min<int>(events, int(targets.size())); ++i) {
    const Target& t = targets[static_cast<std::size_t>(i)];
    CellEdit* cell = form->Cell(t.n);
    cell->setFocus(Qt::TabFocusReason);
    const char text[2] = {t.symbol, '\0'};
    QKeyEvent press(QEvent::KeyPress, KeyOf(t.symbol), Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(cell, &press);
    const auto start = Clock::now();
    QKeyEvent ctrlZ(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"));
    QApplication::sendEvent(cell, &ctrlZ);
    samples.push_back(Us(Clock::now() - start));
    kept += form->ReadCellText(t.n) != '\0';
  }
  PrintRow("Ctrl+Z in a cell: the symbol typed just before taken back", Summarise(samples));
  Check(kept == 0, "Ctrl+Z did not take a typed symbol back");
}

// "Indice" on a puzzle of each level, the hints of a walk from the puzzle.
void HintFigures(int hints) {
  std::printf("\n== Indice on a puzzle of each level made by \"Nouvelle grille\": request to hint painted, "
              "every hint of a walk to the solution (at most %d), each applied\n", hints);
  std::printf("  %-12s %6s %7s %6s  %9s  %9s  %9s\n", "level", "seed", "givens", "hints", "median ms", "p90 ms",
              "max ms");
  for (int level = 1; level <= mosalix::puzzle::kLevelCount; ++level) {
    const std::uint64_t seed = 1000 + level;
    prompts.newPuzzle = [&](NewPuzzleDialog& dialog) {
      dialog.Level = static_cast<mosalix::puzzle::Level>(level);
      dialog.Seed = seed;
      return true;
    };
    form->Nouvelle1->trigger();
    prompts.newPuzzle = nullptr;
    int givens = 0;
    for (int n = 1; n <= kCellCount; ++n) givens += form->ReadCellText(n) != '\0';
    std::vector<double> ms;
    int missing = 0;
    for (int i = 0; i < hints; ++i) {
      QCoreApplication::processEvents();  // what came before painted
      const auto start = Clock::now();
      form->Indice1->trigger();
      QCoreApplication::processEvents();  // the marks and the panel painted
      ms.push_back(Ms(Clock::now() - start));
      missing += !form->HintPanel1 || !form->HintPanel1->isVisible();
      if (!form->Shown() || !form->Shown()->step) break;
      form->Appliquer1->trigger();
    }
    Check(missing == 0, "a request showed no hint");
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  %-12s %6llu %7d %6zu  %9.2f  %9.2f  %9.2f  (first %.2f; target <= 50)\n",
                mosalix::puzzle::LevelName(static_cast<mosalix::puzzle::Level>(level)),
                static_cast<unsigned long long>(seed), givens, ms.size(), sorted[sorted.size() / 2],
                sorted[sorted.size() * 9 / 10], sorted.back(), ms.front());
  }
}

bool WaitExposed(QWidget* window) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (window->windowHandle() && window->windowHandle()->isExposed()) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  countingThread = true;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string grid = std::string(MOSALIX_TEST_GRID_DIR) + "/singles-685.sdk";
  std::string solution;
  bool solutionGiven = false;
  int events = 10000;
  int runs = 3;
  int hints = 2000;  // the whole walk, to the solved grid
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--events") && i + 1 < argc) {
      events = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--hints") && i + 1 < argc) {
      hints = std::max(1, std::atoi(argv[++i]));
    } else if (positional == 0) {
      grid = argv[i];
      ++positional;
    } else {
      solution = argv[i];
      solutionGiven = true;
      ++positional;
    }
  }
  if (!solutionGiven && grid.size() > 4 && grid.compare(grid.size() - 4, 4, ".sdk") == 0)
    solution = grid.substr(0, grid.size() - 4) + ".solution.sdk";

  qtlayer::Application app(argc, argv);
  qtlayer::InstallFrenchTranslations();
  form = new CountingForm;
  form->SetPrompter(&prompts);
  form->show();
  const bool exposed = WaitExposed(form);
  std::printf("platform %s, window %s, %d cells\n", QGuiApplication::platformName().toUtf8().constData(),
              exposed ? "exposed" : "NOT exposed", kCellCount);

  // The few cells that are the by-name variant's events: each costs 1296
  // searches through the window's children.
  const int namedEvents = std::max(1, std::min(events, 300));
  HandlerFigures("Window at start (sample diagonal)", events, namedEvents);
  if (Open(grid)) {
    QCoreApplication::processEvents();
    HandlerFigures(("Grid loaded: " + grid).c_str(), events, namedEvents);
  } else {
    Check(false, "the grid file did not load");
  }
  PasteFigures(events);
  KeyFigures(events);
  RunFigures(grid, solution, runs);
  HintFigures(hints);

  delete form;
  std::printf("\n%s\n", failed ? "SOME CHECKS FAILED" : "all checks passed");
  return failed ? 1 : 0;
}
