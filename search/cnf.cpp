/*
 * Turns the givens of a grid into SAT clauses, and a solver's answer back into a grid. EmitClauses
 * is the one walk over the constraints, and its `out` decides the product: DIMACS text, a count or
 * a stream of calls, which therefore agree in order and number. On the way back, ParseDimacsModel
 * reads the literals, DecodeModel fills the cells, and BlockingClause turns such a grid into a
 * clause that DimacsCnf takes in `extra`, to ask for a different solution.
 */
#include "cnf.h"

#include <charconv>
#include <functional>

#include "geometry.h"
#include "symbols.h"

namespace mosalix::search {
namespace {

// Per unit, the symbols that the givens hold there. Throws
// std::invalid_argument on a byte that is neither '\0' nor a symbol, unless
// `skipOthers`.
std::array<Mask, kUnitCount> UnitHolds(const Cells& givens, bool skipOthers) {
  if (!skipOthers) CheckCells(givens);
  std::array<Mask, kUnitCount> holds{};
  for (int cell = 0; cell < kCellCount; ++cell) {
    const char ch = givens[static_cast<std::size_t>(cell)];
    if (!IsSymbol(ch)) continue;
    for (const int u : CellUnits(cell)) holds[u] |= Bit(SymbolIndex(ch) - 1);
  }
  return holds;
}

// The symbols that the givens hold in the row, column or box of `cell`.
Mask HeldAround(const std::array<Mask, kUnitCount>& holds, int cell) {
  const auto& units = CellUnits(cell);
  return holds[units[0]] | holds[units[1]] | holds[units[2]];
}

// Appends clauses to a text, each literal formatted once per constraint.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void Literal(int lit) {
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, lit).ptr;
    out_.append(buffer, end);
    out_ += ' ';
  }
  void EndClause() {
    out_ += "0\n";
    ++clauses_;
  }
  void Clause(const int* lits, int count) {
    for (int i = 0; i < count; ++i) Literal(lits[i]);
    EndClause();
  }
  // At least one of `vars`, then at most one of every pair.
  void ExactlyOne(const int* vars, int count) {
    // The minus sign, at most five digits (46656) and the blank take 7 bytes; to_chars stops at 11
    // so that the blank still has room.
    char negated[kSymbolCount][12];
    int length[kSymbolCount];
    for (int i = 0; i < count; ++i) {
      Literal(vars[i]);
      negated[i][0] = '-';
      length[i] = static_cast<int>(std::to_chars(negated[i] + 1, negated[i] + 11, vars[i]).ptr - negated[i]);
      negated[i][length[i]++] = ' ';
    }
    EndClause();
    for (int i = 0; i < count; ++i) {
      for (int j = i + 1; j < count; ++j) {
        out_.append(negated[i], static_cast<std::size_t>(length[i]));
        out_.append(negated[j], static_cast<std::size_t>(length[j]));
        out_ += "0\n";
      }
    }
    // The pairs are written without EndClause, so they are counted here: 36 variables give 36 * 35
    // / 2 = 630, or 631 with the clause above.
    clauses_ += count * (count - 1) / 2;
  }
  long Clauses() const { return clauses_; }

 private:
  std::string& out_;
  long clauses_ = 0;
};

// Hands the clauses of DimacsCnf, in its order, to `out`: ExactlyOne(vars,
// count) for each exactly-one constraint, Clause(literals, count) for the
// others.
template <class Out>
void EmitClauses(const Cells& givens, const std::vector<Clause>& extra, CnfForm form, Out& out) {
  // Built in the plain form too, because its check of the givens must throw before `out` gets a
  // first clause.
  const std::array<Mask, kUnitCount> unitHolds = UnitHolds(givens, false);
  const bool pruned = form == CnfForm::Pruned;
  auto candidate = [&](int cell, int s) {
    if (!pruned) return true;
    if (givens[static_cast<std::size_t>(cell)] != '\0') return false;
    return !HasBit(HeldAround(unitHolds, cell), s);
  };

  int vars[kSymbolCount];
  for (int cell = 0; cell < kCellCount; ++cell) {
    if (pruned && givens[static_cast<std::size_t>(cell)] != '\0') continue;
    int count = 0;
    for (int s = 0; s < kSymbolCount; ++s) {
      if (candidate(cell, s)) vars[count++] = CnfVariable(CellNumberOf(cell), s);
    }
    out.ExactlyOne(vars, count);
  }
  for (int unit = 0; unit < kUnitCount; ++unit) {
    for (int s = 0; s < kSymbolCount; ++s) {
      if (pruned && HasBit(unitHolds[unit], s)) continue;
      int count = 0;
      for (const int cell : UnitCells(unit)) {
        if (candidate(cell, s)) vars[count++] = CnfVariable(CellNumberOf(cell), s);
      }
      // `count` is 0 when a symbol the unit lacks fits none of its cells; the empty clause that
      // results makes the formula unsatisfiable, as the grid is.
      out.ExactlyOne(vars, count);
    }
  }
  // In the pruned form the constraints above name no variable of a given cell, so these clauses
  // are what brings the givens into the formula.
  for (int cell = 0; cell < kCellCount; ++cell) {
    const char ch = givens[static_cast<std::size_t>(cell)];
    if (ch == '\0') continue;
    const int lit = CnfVariable(CellNumberOf(cell), SymbolIndex(ch) - 1);
    out.Clause(&lit, 1);
  }
  // Passed on unfiltered: in the pruned form, a variable left out above is not bound by any
  // constraint, so a solver can satisfy a clause through it at no cost.
  for (const Clause& clause : extra) out.Clause(clause.data(), static_cast<int>(clause.size()));
}

}  // namespace

std::string DimacsCnf(const Cells& givens, const std::vector<Clause>& extra, CnfForm form) {
  // The header needs the clause count, known only after the walk, so the body is built first.
  std::string body;
  body.reserve(form == CnfForm::Pruned ? std::size_t{1} << 20 : std::size_t{52} << 20);
  Writer writer(body);
  EmitClauses(givens, extra, form, writer);
  std::string out = "p cnf " + std::to_string(kCnfVariables) + " " + std::to_string(writer.Clauses()) + "\n";
  out.reserve(out.size() + body.size());
  out += body;
  return out;
}

// Runs the same walk as DimacsCnf, so a bad byte throws here too. A plain grid without givens
// gives 5184 * 631 = 3271104.
long CnfClauses(const Cells& givens, CnfForm form) {
  struct Counter {
    long clauses = 0;
    void Clause(const int*, int) { ++clauses; }
    void ExactlyOne(const int*, int count) { clauses += 1 + count * (count - 1) / 2; }
  } counter;
  EmitClauses(givens, {}, form, counter);
  return counter.clauses;
}

void AddCnf(const Cells& givens, CnfForm form, const std::function<void(int)>& add) {
  struct Adder {
    const std::function<void(int)>& add;
    void Clause(const int* lits, int count) {
      for (int i = 0; i < count; ++i) add(lits[i]);
      add(0);
    }
    void ExactlyOne(const int* vars, int count) {
      Clause(vars, count);
      for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
          add(-vars[i]);
          add(-vars[j]);
          add(0);
        }
      }
    }
  } adder{add};
  EmitClauses(givens, {}, form, adder);
}

std::vector<int> ParseDimacsModel(std::string_view solverOutput) {
  std::vector<int> literals;
  std::size_t pos = 0;
  while (pos < solverOutput.size()) {
    std::size_t end = solverOutput.find('\n', pos);
    if (end == std::string_view::npos) end = solverOutput.size();
    const std::string_view line = solverOutput.substr(pos, end - pos);
    pos = end + 1;
    if (line.size() < 2 || line[0] != 'v' || line[1] != ' ') continue;
    const char* p = line.data() + 1;
    const char* const last = line.data() + line.size();
    while (p < last) {
      while (p < last && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
      if (p == last) break;
      int lit = 0;
      const auto [next, ec] = std::from_chars(p, last, lit);
      // Text that is no number, or one too large for int, ends this line only; numbers already
      // read stay, and later lines are still parsed.
      if (ec != std::errc()) break;
      p = next;
      if (lit != 0) literals.push_back(lit);
    }
  }
  return literals;
}

std::optional<Cells> DecodeModel(const std::vector<int>& literals, const Cells& givens) {
  // Symbols that a given holds in each unit: a variable of such a symbol in
  // the unit's other cells is false in every model of the plain form, and
  // left out of the pruned one, where a solver may set it either way.
  const std::array<Mask, kUnitCount> unitHolds = UnitHolds(givens, true);
  Cells cells{};
  for (int lit : literals) {
    if (lit == 0 || lit > kCnfVariables || lit < -kCnfVariables) return std::nullopt;
    if (lit < 0) continue;
    // Inverse of CnfVariable: literal 40 gives cell index 39 / 36 = 1 and symbol number 39 % 36 =
    // 3.
    const int cell = (lit - 1) / kSymbolCount, s = (lit - 1) % kSymbolCount;
    if (givens[static_cast<std::size_t>(cell)] != '\0') continue;
    if (HasBit(HeldAround(unitHolds, cell), s)) continue;
    if (cells[static_cast<std::size_t>(cell)] != '\0') return std::nullopt;
    cells[static_cast<std::size_t>(cell)] = IndexSymbolChar(s);
  }
  // Givens go in last, as the loop above passes over their cells. Only one symbol per cell is
  // tested; that rows, columns and boxes agree rests on the model satisfying the formula.
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (givens[i] != '\0') cells[i] = givens[i];
    if (cells[i] == '\0') return std::nullopt;
  }
  return cells;
}

// The literals are all negative, so one changed cell satisfies the clause. On a grid full of
// givens the clause is empty and excludes everything, which is right: no other grid keeps those
// givens.
Clause BlockingClause(const Cells& givens, const Cells& solution) {
  Clause clause;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t i = static_cast<std::size_t>(cell);
    if (givens[i] != '\0' || !IsSymbol(solution[i])) continue;
    clause.push_back(-CnfVariable(CellNumberOf(cell), SymbolIndex(solution[i]) - 1));
  }
  return clause;
}

}  // namespace mosalix::search
