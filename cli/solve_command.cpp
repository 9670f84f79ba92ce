// sdk36 solve: a solution of a grid file, and whether it is the only one.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "game_state.h"
#include "memory_grid.h"
#include "reports.h"
#include "search.h"

namespace mosalix::cli {

ExitStatus Solve(const Arguments& arguments) {
  // A game is solved from its puzzle, its givens.
  const GridInput input = ReadInput(arguments.Operand());
  const search::Cells& givens = input.position.givens;

  const std::vector<search::Conflict> conflicts = search::FindConflicts(givens);
  if (!conflicts.empty()) {
    const std::string text = Capitalized(VerdictSentence(search::Verdict::None)) +
                             " : " + words::ConflictingGivens() + ".\n" + ConflictLines(conflicts);
    std::fputs(text.c_str(), stderr);
    return ExitStatus::NoSolution;
  }

  WatchedSearch watched(arguments.Seconds("--timeout"), SearchThreads(arguments));
  const search::Outcome outcome = search::CountSolutions(givens, watched.Limits());
  watched.Finished();
  const search::Verdict verdict = outcome.verdict;
  if (watched.Interrupted() && verdict == search::Verdict::Undecided) return ReportInterrupted("Recherche");

  // A solution found before the time limit is written, checked as every one is.
  const bool found = verdict == search::Verdict::One || verdict == search::Verdict::Several ||
                     (verdict == search::Verdict::Undecided && outcome.solution[0] != '\0');
  if (found) {
    MemoryGrid grid;
    gridfile::FillCells(outcome.solution, grid);
    if (arguments.Has("-o")) {
      // A game file keeps the puzzle's givens and what the game kept besides.
      game::GameState state = input.state;
      if (!input.game) state.givens = givens;
      state.cells = outcome.solution;
      state.struck = {};
      StoreResult(arguments.Text("-o"), state);
    } else {
      Print(gridfile::GridFileText(grid, "\n"));
    }
  }

  std::string said;
  if (verdict != search::Verdict::Undecided) {
    said = Capitalized(VerdictSentence(verdict)) + (verdict == search::Verdict::Several ? " ; en voici une." : ".");
  } else if (found) {
    said = "Indécis : une solution a été trouvée, mais son unicité n'a pas pu être établie en " +
           TimeLimit(arguments.Seconds("--timeout")) + ".";
  } else {
    said = "Indécis : aucune solution trouvée ni exclue en " + TimeLimit(arguments.Seconds("--timeout")) + ".";
  }
  std::fputs((said + "\n").c_str(), stderr);
  return VerdictStatus(verdict);
}

}  // namespace mosalix::cli
