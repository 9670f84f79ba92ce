// What the window's commands on the grid tell, as plain sentences: the
// verdicts of the search, the typed symbols that differ from the solution,
// what "Vérifier" and "Résoudre" found. The window shows them as they are.
#pragma once

#include <string>
#include <vector>

#include "rating.h"
#include "search.h"

namespace mosalix::game {

// A sentence and the cells (indices) it names as wrong, to be framed.
struct Report {
  std::string text;
  std::vector<int> wrong;
};

// "L3C4, L5C12 et L7C1" for cell indices; after six of them ", …".
std::string CellList(const std::vector<int>& cells);
// The verdict in words; Undecided tells the `seconds` the search ran.
std::string VerdictWords(search::Verdict verdict, double seconds);
// « Un symbole tapé n'est pas celui de la solution : L1C4. » or the plural.
std::string WrongWords(const std::vector<int>& wrong);

// "Vérifier" from the rating of the givens: the verdict, its level, and for
// one solution the wrong symbols (`wrong`, as Game::WrongCells gives them)
// or, with none and no empty cell (`empty`), that the grid is complete.
Report VerifyReport(const puzzle::Rating& rating, const std::vector<int>& wrong, int empty, double seconds);
// "Résoudre" once done: the cells filled, and the filled cells that differ
// from the solution (Game::DifferentCells before the filling).
Report SolveReport(int filled, const std::vector<int>& different);
// Why "Résoudre" and "Indice" do nothing when the givens have no one solution.
std::string NoSolveWords(search::Verdict verdict, double seconds);
std::string NoHintWords(search::Verdict verdict, double seconds);

}  // namespace mosalix::game
