// Prints the time a key takes in the window's handlers while the game in
// progress is kept: a symbol typed into an empty cell and erased again with
// Backspace, each delivered as a QKeyEvent through QApplication::sendEvent
// (the key filter, the cell's edit, the history's step, the autosave's
// timer started), on two windows side by side on the grid singles-685.sdk:
// one as made (no game commands, no autosave) and one with the game's
// commands and the autosave after every key (its delay at 0, the worst
// case: a save under way on its own thread during nearly every key). Rounds
// alternate between the two. Between keys the events waiting are handled,
// so the autosave's timer fires; its part on the interface thread (the
// game's state read from the cells) is timed apart, and so is the save
// itself on its thread (the number done is printed).
//
// Usage: key_latency [--keys N] [--rounds R]; offscreen unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Application.h"
#include "CellEdit.h"
#include "MessageBoxes.h"
#include "Unit3.h"
#include "symbols.h"
#include "scripted_prompter.h"

// What the windows of this benchmark ask through their boxes and dialogs.
ScriptedPrompter prompts;

#ifndef MOSALIX_TEST_GRID_DIR
#define MOSALIX_TEST_GRID_DIR "."
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Micro(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
  std::vector<double> us;
  void Print(const char* what, const char* noun = "keys") {
    std::sort(us.begin(), us.end());
    if (us.empty()) return;
    auto at = [&](double q) { return us[std::min(us.size() - 1, static_cast<std::size_t>(q * us.size()))]; };
    std::printf("%-58s median %7.1f µs  p99 %7.1f µs  max %7.1f µs  (%zu %s)\n", what, at(0.5), at(0.99), us.back(),
                us.size(), noun);
  }
};

// Sends one key to `cell` and returns the time sendEvent took.
double Key(qtlayer::CellEdit* cell, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  const auto start = Clock::now();
  QApplication::sendEvent(cell, &press);
  const auto end = Clock::now();
  QApplication::sendEvent(cell, &release);
  return Micro(end - start);
}

}  // namespace

int main(int argc, char** argv) {
  int keys = 400, rounds = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--keys")) keys = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--rounds")) rounds = std::atoi(argv[i + 1]);
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir state;
  qputenv("XDG_STATE_HOME", state.path().toUtf8());
  qtlayer::Application app(argc, argv);
  prompts.message = [](const QString& text, bool) { std::fprintf(stderr, "%s\n", qPrintable(text)); };

  TForm3 plain, kept;
  plain.SetPrompter(&prompts);
  kept.SetPrompter(&prompts);
  kept.AddGameCommands();
  kept.SetAutosaveDelay(0);
  TForm3* forms[2] = {&plain, &kept};
  for (TForm3* form : forms) {
    form->show();
    form->OpenGridFile(nullptr, QStringLiteral(MOSALIX_TEST_GRID_DIR "/singles-685.sdk"));
  }
  // The empty cells and a symbol each can take.
  std::vector<std::pair<int, char>> targets;
  for (int n = 1; n <= mosalix::kCellCount; ++n) {
    const mosalix::Mask candidates = kept.Game().Candidates(n - 1);
    if (candidates) targets.emplace_back(n, mosalix::IndexSymbolChar(mosalix::LowestBit(candidates)));
  }
  Figures typed[2], erased[2], snapshot;
  for (int round = 0; round < rounds; ++round) {
    for (int f = 0; f < 2; ++f) {
      TForm3* form = forms[f];
      for (int k = 0; k < keys; ++k) {
        const auto& [n, symbol] = targets[static_cast<std::size_t>(k) % targets.size()];
        qtlayer::CellEdit* cell = form->Cell(n);
        cell->setFocus(Qt::OtherFocusReason);
        cell->deselect();
        cell->end(false);
        typed[f].us.push_back(Key(cell, Qt::Key_A + 0, QString(QChar::fromLatin1(symbol))));
        QApplication::processEvents();
        erased[f].us.push_back(Key(cell, Qt::Key_Backspace, QStringLiteral("\b")));
        QApplication::processEvents();
      }
    }
    // The autosave's part on the interface thread: the game's state read.
    for (int i = 0; i < 50; ++i) {
      const auto start = Clock::now();
      const mosalix::game::GameState s = kept.GameStateNow();
      snapshot.us.push_back(Micro(Clock::now() - start));
      if (s.cells[0] == '?') std::puts("");
    }
  }
  kept.WaitForAutosave();
  typed[0].Print("symbol typed, window as made (no autosave)");
  typed[1].Print("symbol typed, game's commands, autosave after every key");
  erased[0].Print("Backspace, window as made (no autosave)");
  erased[1].Print("Backspace, game's commands, autosave after every key");
  snapshot.Print("autosave's part on the interface thread (state read)", "reads");
  std::printf("autosaves written on their thread meanwhile: %d\n", kept.AutosavesDone());
  return 0;
}
