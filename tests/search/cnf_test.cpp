// The plain and pruned CNF encodings, checked against grids directly and, when
// the `cadical` program is installed, against a general SAT solver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cnf.h"
#include "search.h"
#include "search_grids.h"
#include "symbols.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using namespace mosalix::search;
using namespace mosalix::search::testing;

struct Formula {
  int variables = 0;
  std::vector<int> literals;  // the clauses one after another, each ended by 0
  std::size_t clauses = 0;
};

// The header and the clauses of a DIMACS text (about 50 MB for the plain form).
Formula Parse(const std::string& text) {
  Formula f;
  long declared = 0;
  int used = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "p cnf %d %ld\n%n", &f.variables, &declared, &used), 2);
  const char* p = text.data() + used;
  const char* const end = text.data() + text.size();
  while (p < end) {
    if (*p == ' ' || *p == '\n') {
      ++p;
      continue;
    }
    int lit = 0;
    const auto [next, ec] = std::from_chars(p, end, lit);
    if (ec != std::errc()) {
      ADD_FAILURE() << "not a literal at byte " << (p - text.data());
      break;
    }
    p = next;
    f.literals.push_back(lit);
    if (lit == 0) ++f.clauses;
  }
  EXPECT_TRUE(f.literals.empty() || f.literals.back() == 0) << "the last clause has no terminating 0";
  EXPECT_EQ(static_cast<long>(f.clauses), declared);
  return f;
}

// The assignment of a full grid: variable (n, s) true exactly when cell n holds s.
bool Satisfies(const Formula& f, const Cells& grid) {
  bool satisfied = false;
  for (int lit : f.literals) {
    if (lit == 0) {
      if (!satisfied) return false;
      satisfied = false;
      continue;
    }
    const int var = lit > 0 ? lit : -lit;
    const bool value = grid[static_cast<std::size_t>((var - 1) / 36)] == IndexSymbolChar((var - 1) % 36);
    satisfied = satisfied || (lit > 0) == value;
  }
  return true;
}

TEST(Cnf, PlainFormHasEveryConstraintOfTheGrid) {
  const Cells givens = WithoutRectangle();
  const Formula f = Parse(DimacsCnf(givens));
  EXPECT_EQ(f.variables, 46656);
  // 4 x 1296 exactly-one constraints of 1 + 630 clauses, one unit clause per given.
  EXPECT_EQ(f.clauses, 4u * 1296u * 631u + 1292u);
  EXPECT_TRUE(Satisfies(f, FormulaGrid()));
}

// What a SAT library is handed (AddCnf) and the count of clauses
// (CnfClauses) are the DIMACS text's, clause for clause, in both forms.
TEST(Cnf, TheLibraryGetsTheClausesOfTheText) {
  const Cells givens = LoadGrid("bench36/hard-unique-1.sdk");
  for (const CnfForm form : {CnfForm::Plain, CnfForm::Pruned}) {
    const Formula text = Parse(DimacsCnf(givens, {}, form));
    std::vector<int> added;
    AddCnf(givens, form, [&](int lit) { added.push_back(lit); });
    EXPECT_EQ(added, text.literals);
    EXPECT_EQ(CnfClauses(givens, form), static_cast<long>(text.clauses));
  }
}

// Grids that break one rule each: the plain formula must reject every one.
TEST(Cnf, EveryBrokenRuleFalsifiesAClause) {
  const Cells givens = WithoutRectangle();
  const Formula f = Parse(DimacsCnf(givens));
  Cells rowTwice = FormulaGrid();
  At(rowTwice, 7, 7) = At(rowTwice, 7, 8);
  Cells boxesOnly = FormulaGrid();
  for (int c = 0; c < kSide; ++c) std::swap(At(boxesOnly, 1, c), At(boxesOnly, 7, c));
  Cells givenChanged = FormulaGrid();
  std::swap(At(givenChanged, 0, 1), At(givenChanged, 0, 2));
  for (int r = 1; r < kSide; ++r) std::swap(At(givenChanged, r, 1), At(givenChanged, r, 2));
  Cells emptyCell = FormulaGrid();
  At(emptyCell, 30, 30) = '\0';
  for (const Cells* grid : {&rowTwice, &boxesOnly, &givenChanged, &emptyCell}) EXPECT_FALSE(Satisfies(f, *grid));
}

TEST(Cnf, PrunedFormKeepsOnlyTheCandidatesOfEmptyCells) {
  const Cells givens = WithoutRectangle();
  const Formula f = Parse(DimacsCnf(givens, {}, CnfForm::Pruned));
  // Four empty cells with two candidates each: four cell constraints, and two
  // rows, two columns and two boxes each lacking two symbols: 12 unit
  // constraints, each of two cells; 1 + 1 clauses per constraint.
  EXPECT_EQ(f.clauses, 16u * 2u + 1292u);
  EXPECT_TRUE(Satisfies(f, FormulaGrid()));
}

TEST(Cnf, ModelsDecodeAndBlock) {
  const Cells givens = WithoutRectangle();
  const Cells grid = FormulaGrid();
  std::vector<int> model;
  for (int n = 1; n <= kCellCount; ++n)
    for (int s = 0; s < 36; ++s)
      model.push_back(grid[static_cast<std::size_t>(n - 1)] == IndexSymbolChar(s) ? CnfVariable(n, s) : -CnfVariable(n, s));
  ASSERT_EQ(DecodeModel(model), grid);
  EXPECT_EQ(DecodeModel(model, givens), grid);

  // The blocking clause names the four non-given cells with their symbols.
  const Clause blocking = BlockingClause(givens, grid);
  EXPECT_EQ(blocking, (Clause{-CnfVariable(1, 0), -CnfVariable(19, 18), -CnfVariable(109, 18), -CnfVariable(127, 0)}));
  Formula blocked{46656, blocking, 1};
  blocked.literals.push_back(0);
  EXPECT_FALSE(Satisfies(blocked, grid));

  std::vector<int> twoInOneCell = model;
  twoInOneCell[1] = CnfVariable(1, 1);  // cell 1 holds both 0 and 1
  EXPECT_FALSE(DecodeModel(twoInOneCell).has_value());
  EXPECT_FALSE(DecodeModel({CnfVariable(1, 0), 46657}).has_value());
  EXPECT_FALSE(DecodeModel({CnfVariable(1, 0)}).has_value()) << "1295 cells without a symbol";
  EXPECT_EQ(ParseDimacsModel("c comment\ns SATISFIABLE\nv 1 -2 3\nv -4 0\n"), (std::vector<int>{1, -2, 3, -4}));
}

// ---------------------------------------------------------------------------
// Cross-check with the cadical program.

bool HaveCadical() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((fs::path(dir) / "cadical").c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs cadical on `cnf`; returns its exit status (10 sat, 20 unsat) and its
// output in `out`.
int Cadical(const std::string& cnf, std::string& out) {
  std::string pattern = (fs::temp_directory_path() / "search-cnf-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return -1;
  const fs::path dir = pattern;
  std::ofstream(dir / "in.cnf", std::ios::binary) << cnf;
  const std::string outPath = (dir / "out").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = "cadical", quiet = "-q", input = (dir / "in.cnf").string();
  char* argv[] = {program.data(), quiet.data(), input.data(), nullptr};
  pid_t pid = 0;
  int status = -1;
  if (posix_spawnp(&pid, "cadical", &actions, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(outPath, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  fs::remove_all(dir);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What cadical says of the grid: solve, then solve again with the first
// solution blocked.
Verdict CadicalVerdict(const Cells& givens, CnfForm form) {
  std::string out;
  const int first = Cadical(DimacsCnf(givens, {}, form), out);
  if (first == 20) return Verdict::None;
  EXPECT_EQ(first, 10);
  const std::optional<Cells> model = DecodeModel(ParseDimacsModel(out), givens);
  EXPECT_TRUE(model && IsSolution(givens, *model));
  if (!model) return Verdict::Undecided;
  const int second = Cadical(DimacsCnf(givens, {BlockingClause(givens, *model)}, form), out);
  EXPECT_TRUE(second == 10 || second == 20);
  return second == 20 ? Verdict::One : Verdict::Several;
}

struct CrossCase {
  const char* label;
  Cells (*grid)();
  CnfForm form;
};
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.label; }

class CadicalCrossCheck : public ::testing::TestWithParam<CrossCase> {};

TEST_P(CadicalCrossCheck, GivesOurVerdict) {
  if (!HaveCadical()) GTEST_SKIP() << "the cadical program is not installed (Debian package cadical): cross-check skipped";
  const Cells givens = GetParam().grid();
  EXPECT_EQ(static_cast<int>(CadicalVerdict(givens, GetParam().form)), static_cast<int>(CountSolutions(givens).verdict));
}

INSTANTIATE_TEST_SUITE_P(
    Grids, CadicalCrossCheck,
    ::testing::Values(CrossCase{"unique_1_plain", [] { return LoadGrid("bench36/unique-1.sdk"); }, CnfForm::Plain},
                      CrossCase{"changed_1_plain", [] { return LoadGrid("bench36/changed-1.sdk"); }, CnfForm::Plain},
                      CrossCase{"rectangle_plain", WithoutRectangle, CnfForm::Plain},
                      CrossCase{"changed_2_pruned", [] { return LoadGrid("bench36/changed-2.sdk"); }, CnfForm::Pruned},
                      CrossCase{"rand_k45_1_pruned", [] { return LoadGrid("bench36/rand-k45-1.sdk"); }, CnfForm::Pruned},
                      CrossCase{"no_candidate_pruned", NoCandidateGrid, CnfForm::Pruned},
                      // One given changed: grids that the singles leave open and the search decides.
                      CrossCase{"unique_3_cell_8_to_5_pruned",
                                [] { return Changed(LoadGrid("bench36/unique-3.sdk"), 8, '5'); }, CnfForm::Pruned},
                      CrossCase{"unique_3_cell_78_to_5_pruned",
                                [] { return Changed(LoadGrid("bench36/unique-3.sdk"), 78, '5'); }, CnfForm::Pruned},
                      CrossCase{"unique_3_cell_50_to_0_pruned",
                                [] { return Changed(LoadGrid("bench36/unique-3.sdk"), 50, '0'); }, CnfForm::Pruned},
                      CrossCase{"rand_k55_1_cell_148_to_P_pruned",
                                [] { return Changed(LoadGrid("bench36/rand-k55-1.sdk"), 148, 'P'); }, CnfForm::Pruned}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.label); });

}  // namespace
