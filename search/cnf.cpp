#include "cnf.h"

#include <charconv>
#include <stdexcept>

#include "bits.h"
#include "symbols.h"

namespace mosalix::search {
namespace {

// Cell number (1..1296) of the i-th cell of a unit: kind 0 row, 1 column, 2 box.
int UnitCell(int kind, int unit, int i) {
  if (kind == 0) return CellNumber(unit, i);
  if (kind == 1) return CellNumber(i, unit);
  return CellOfBoxPosition(unit, i);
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
  // At least one of `vars`, then at most one of every pair.
  void ExactlyOne(const int* vars, int count) {
    char negated[36][12];
    int length[36];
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
    clauses_ += count * (count - 1) / 2;
  }
  long Clauses() const { return clauses_; }

 private:
  std::string& out_;
  long clauses_ = 0;
};

}  // namespace

std::string DimacsCnf(const Cells& givens, const std::vector<Clause>& extra, CnfForm form) {
  // What the givens hold: per unit the symbols, per cell the symbols its units hold.
  Mask unitHolds[3][36] = {};
  for (int n = 1; n <= kCellCount; ++n) {
    const char ch = givens[static_cast<std::size_t>(n - 1)];
    if (ch == '\0') continue;
    if (!IsSymbol(ch)) throw std::invalid_argument("une case contient un caractère qui n'est pas un symbole");
    const Mask bit = Bit(SymbolIndex(ch) - 1);
    const int r = RowOf(n), c = ColumnOf(n);
    unitHolds[0][r] |= bit;
    unitHolds[1][c] |= bit;
    unitHolds[2][BoxOf(r, c)] |= bit;
  }
  const bool pruned = form == CnfForm::Pruned;
  auto candidate = [&](int n, int s) {
    if (!pruned) return true;
    if (givens[static_cast<std::size_t>(n - 1)] != '\0') return false;
    const int r = RowOf(n), c = ColumnOf(n);
    return ((unitHolds[0][r] | unitHolds[1][c] | unitHolds[2][BoxOf(r, c)]) >> s & 1) == 0;
  };

  std::string body;
  body.reserve(pruned ? std::size_t{1} << 20 : std::size_t{52} << 20);
  Writer writer(body);
  int vars[36];
  for (int n = 1; n <= kCellCount; ++n) {
    if (pruned && givens[static_cast<std::size_t>(n - 1)] != '\0') continue;
    int count = 0;
    for (int s = 0; s < 36; ++s) {
      if (candidate(n, s)) vars[count++] = CnfVariable(n, s);
    }
    writer.ExactlyOne(vars, count);
  }
  for (int kind = 0; kind < 3; ++kind) {
    for (int unit = 0; unit < 36; ++unit) {
      for (int s = 0; s < 36; ++s) {
        if (pruned && (unitHolds[kind][unit] >> s & 1)) continue;
        int count = 0;
        for (int i = 0; i < 36; ++i) {
          const int n = UnitCell(kind, unit, i);
          if (candidate(n, s)) vars[count++] = CnfVariable(n, s);
        }
        writer.ExactlyOne(vars, count);
      }
    }
  }
  for (int n = 1; n <= kCellCount; ++n) {
    const char ch = givens[static_cast<std::size_t>(n - 1)];
    if (ch == '\0') continue;
    writer.Literal(CnfVariable(n, SymbolIndex(ch) - 1));
    writer.EndClause();
  }
  for (const Clause& clause : extra) {
    for (int lit : clause) writer.Literal(lit);
    writer.EndClause();
  }
  std::string out = "p cnf " + std::to_string(kCnfVariables) + " " + std::to_string(writer.Clauses()) + "\n";
  out.reserve(out.size() + body.size());
  out += body;
  return out;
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
  Mask unitHolds[3][36] = {};
  for (int n = 1; n <= kCellCount; ++n) {
    const char ch = givens[static_cast<std::size_t>(n - 1)];
    if (!IsSymbol(ch)) continue;
    const Mask bit = Bit(SymbolIndex(ch) - 1);
    unitHolds[0][RowOf(n)] |= bit;
    unitHolds[1][ColumnOf(n)] |= bit;
    unitHolds[2][BoxOfCell(n)] |= bit;
  }
  Cells cells{};
  for (int lit : literals) {
    if (lit == 0 || lit > kCnfVariables || lit < -kCnfVariables) return std::nullopt;
    if (lit < 0) continue;
    const std::size_t cell = static_cast<std::size_t>((lit - 1) / 36);
    if (givens[cell] != '\0') continue;
    const int n = static_cast<int>(cell) + 1;
    if (((unitHolds[0][RowOf(n)] | unitHolds[1][ColumnOf(n)] | unitHolds[2][BoxOfCell(n)]) >> ((lit - 1) % 36) & 1) != 0)
      continue;
    if (cells[cell] != '\0') return std::nullopt;
    cells[cell] = IndexSymbolChar((lit - 1) % 36);
  }
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (givens[i] != '\0') cells[i] = givens[i];
    if (cells[i] == '\0') return std::nullopt;
  }
  return cells;
}

Clause BlockingClause(const Cells& givens, const Cells& solution) {
  Clause clause;
  for (int n = 1; n <= kCellCount; ++n) {
    const std::size_t i = static_cast<std::size_t>(n - 1);
    if (givens[i] != '\0' || !IsSymbol(solution[i])) continue;
    clause.push_back(-CnfVariable(n, SymbolIndex(solution[i]) - 1));
  }
  return clause;
}

}  // namespace mosalix::search
