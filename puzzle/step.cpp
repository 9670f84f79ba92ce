/*
 * Builds the French sentence of a step and gives Step the operations that collect its cells.
 * Describe puts the cells in index order, then picks a sentence builder by technique; the builders
 * read the step's fields and share small helpers for labels, lists, targets and agreement. They
 * take the first cells, units and chain nodes without a check, so the fields a technique needs
 * must be filled before Describe is called. Forcing chains are told by Branch and Fact, which call
 * each other for nested chains and advance a shared index.
 */
#include "step.h"

#include <algorithm>

#include "symbols.h"

namespace mosalix::puzzle {
namespace {

std::string Symbol(int s) { return std::string(1, IndexSymbolChar(s)); }

// "a", "a et b", "a, b et c".
std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last separator wins over the comma: of three items, i = 1 gets ", " and i = 2 gets " et
    // "; of two, i = 1 is already the last.
    if (i > 0) text += i + 1 == items.size() ? " et " : ", ";
    text += items[i];
  }
  return text;
}

std::string CellList(const std::vector<int>& cells) {
  std::vector<std::string> labels;
  for (int cell : cells) labels.push_back(CellLabel(cell));
  return Join(labels);
}

// Tests the mask rather than Role(), because a cell that is also struck has the role Target and
// would drop out, as the cells of a hidden pair do. Keeps the order of step.cells.
std::vector<int> PatternCells(const Step& step) {
  std::vector<int> cells;
  for (const StepCell& c : step.cells) {
    if (c.pattern != 0) cells.push_back(c.cell);
  }
  return cells;
}

// The pattern cells of a unit by what tells them apart within it: "colonnes
// 3 et 17" in a row, "lignes 3 et 17" in a column, the cells themselves in a box.
std::string PlacesInUnit(int unit, const std::vector<int>& cells) {
  const UnitKind kind = KindOf(unit);
  if (kind == UnitKind::Box) return CellList(cells);
  std::vector<std::string> numbers;
  // Cells of one row differ by column and cells of one column by row, so the other coordinate is
  // printed, plus 1 since the text counts from 1.
  for (int cell : cells) numbers.push_back(std::to_string((kind == UnitKind::Row ? CellColumn(cell) : CellRow(cell)) + 1));
  const UnitKind across = kind == UnitKind::Row ? UnitKind::Column : UnitKind::Row;
  return words::LineWord(across, cells.size() > 1) + std::string(" ") + Join(numbers);
}

// "4 est retiré" / "4 et K sont retirés".
std::string Struck(Mask symbols) {
  // The verb agrees with the number of symbols, not of cells: one symbol struck from five cells is
  // still "est retiré".
  return SymbolList(symbols) + words::Agreed(static_cast<std::uint64_t>(BitCount(symbols)), " est retiré", " sont retirés");
}

// The cells the step strikes from: "L5C4 et L17C20" when each loses the
// same candidates, "L5C4 (4), L17C20 (4 et K)" otherwise.
std::string Targets(const Step& step) {
  // Pointers into step.cells, good only while that vector is unchanged, which the const step
  // ensures here.
  std::vector<const StepCell*> targets;
  for (const StepCell& c : step.cells) {
    if (c.struck != 0) targets.push_back(&c);
  }
  // With no target the predicate is never called, so front() is not reached on an empty vector and
  // the result is an empty text.
  const bool same = std::all_of(targets.begin(), targets.end(),
                                [&](const StepCell* c) { return c->struck == targets.front()->struck; });
  std::vector<std::string> items;
  for (const StepCell* c : targets) items.push_back(CellLabel(c->cell) + (same ? "" : " (" + SymbolList(c->struck) + ")"));
  return Join(items);
}

// The union of what the step strikes.
Mask AllStruck(const Step& step) {
  // For a naked subset this can be less than step.symbols: if the pair is {4, K} but the other
  // cells only had 4, the sentence says "4 est retiré".
  Mask m = 0;
  for (const StepCell& c : step.cells) m |= c.struck;
  return m;
}

const char* LineWord(int unit, bool plural) { return words::LineWord(KindOf(unit), plural); }

std::string LineNumbers(const std::vector<int>& units) {
  std::vector<std::string> numbers;
  for (int u : units) numbers.push_back(std::to_string(IndexInKind(u) + 1));
  return Join(numbers);
}

// Reads the first cell only, so the placement must be in the step's lowest-numbered cell. A naked
// single may leave units empty; a hidden one needs its unit there.
std::string Singles(const Step& step) {
  const StepCell& c = step.cells.front();
  const std::string s = Symbol(c.placed);
  if (step.technique == Technique::NakedSingle) {
    return TechniqueLabel(step.technique) + std::string(" : seul ") + s + " peut aller en " + CellLabel(c.cell) +
           " ; il y est placé.";
  }
  return TechniqueLabel(step.technique) + std::string(" : dans ") + UnitLabel(step.units.front()) + ", " + s +
         " ne peut aller qu'en " + CellLabel(c.cell) + " ; il y est placé.";
}

// "de la ligne 5", "du bloc 3".
std::string OfUnit(int unit) {
  const std::string label = UnitLabel(unit);
  // French contracts "de le" to "du": substr(2) cuts "le" from "le bloc 3" and keeps the space,
  // giving "du bloc 3".
  return KindOf(unit) == UnitKind::Box ? "du" + label.substr(2) : "de " + label;
}

std::string Locked(const Step& step) {
  // The order of the units carries the meaning: the symbol is confined to the first and struck
  // from the rest of the second. Pointing and claiming share this sentence because they only swap
  // box and line.
  const int inside = step.units[0], rest = step.units[1];
  const std::string s = SymbolList(step.symbols);
  return TechniqueLabel(step.technique) + std::string(" : dans ") + UnitLabel(inside) + ", " + s +
         " ne peut aller que dans " + UnitLabel(rest) + " (" + CellList(PatternCells(step)) + ") ; " + Struck(step.symbols) +
         " du reste " + OfUnit(rest) + " : " + Targets(step) + ".";
}

std::string Subset(const Step& step) {
  const int unit = step.units.front();
  const std::string where = PlacesInUnit(unit, PatternCells(step));
  // Naked and hidden subsets strike in opposite places: a naked one clears its symbols from the
  // other cells of the unit, a hidden one clears the other candidates from its own cells.
  const bool naked = step.technique == Technique::NakedPair || step.technique == Technique::NakedTriple ||
                     step.technique == Technique::NakedQuad;
  std::string text = TechniqueLabel(step.technique) + std::string(" ") + SymbolSet(step.symbols) + " dans " +
                     UnitLabel(unit);
  if (naked) {
    const char* rest = KindOf(unit) == UnitKind::Row      ? "de la ligne"
                       : KindOf(unit) == UnitKind::Column ? "de la colonne"
                                                          : "du bloc";
    return text + " (" + where + ") : " + Struck(AllStruck(step)) + " des autres cases " + rest + " : " +
           Targets(step) + ".";
  }
  return text + " : ces symboles ne peuvent aller qu'en " + where + " ; les autres candidats de ces cases sont retirés : " +
         Targets(step) + ".";
}

std::string Fish(const Step& step) {
  // The first half of the units is the base, the second the cover: four units for an X-wing give
  // size 2, so units 0 and 1 are base, 2 and 3 cover. The line word is taken from the first of
  // each half, so a half must not mix rows and columns.
  const std::size_t size = step.units.size() / 2;
  const std::vector<int> base(step.units.begin(), step.units.begin() + static_cast<long>(size));
  const std::vector<int> cover(step.units.begin() + static_cast<long>(size), step.units.end());
  const std::string s = SymbolList(step.symbols);
  return TechniqueLabel(step.technique) + std::string(" sur ") + s + " : dans les " + LineWord(base[0], true) + " " +
         LineNumbers(base) + ", " + s + " ne peut aller que dans les " + LineWord(cover[0], true) + " " +
         LineNumbers(cover) + " ; " + Struck(step.symbols) + " du reste de ces " + LineWord(cover[0], true) + " : " +
         Targets(step) + ".";
}

std::string WithCandidates(const Step& step, int cell) {
  const StepCell* c = step.Find(cell);
  // A cell the step does not hold is shown with an empty set, "{}".
  return CellLabel(cell) + " " + SymbolSet(c != nullptr ? c->pattern : 0);
}

std::string Wing(const Step& step) {
  // The pivot stands in the middle of the chain, between the two wing cells.
  const int a = step.chain[0].cell, pivot = step.chain[1].cell, b = step.chain[2].cell;
  const std::string z = SymbolList(step.symbols);
  std::string text = TechniqueLabel(step.technique) + std::string(" : le pivot ") + WithCandidates(step, pivot) +
                     " voit " + WithCandidates(step, a) + " et " + WithCandidates(step, b) + " ; ";
  // With pivot {1, 2}, wings {1, 3} and {2, 3} and z = 3, a pivot of 1 makes the first wing 3 and
  // a pivot of 2 the second. A target therefore needs to see only the wings.
  if (step.technique == Technique::XYWing) {
    return text + "quel que soit le pivot, l'une de ces deux cases est " + z + ", donc " + Struck(step.symbols) +
           " des cases qui les voient toutes deux : " + Targets(step) + ".";
  }
  // Here the pivot may hold z itself, as in {1, 2, 3}, so a target must see the pivot as well as
  // both wings.
  return text + "l'une de ces trois cases est " + z + ", donc " + Struck(step.symbols) +
         " des cases qui voient les trois : " + Targets(step) + ".";
}

// "(ligne 3)" for the link of a chain.
std::string LinkUnit(int unit) {
  const std::string label = UnitLabel(unit);
  // Drops the article: "la ligne 3" becomes "ligne 3". In a label without a space, npos + 1 wraps
  // to 0 and the whole label stays.
  return "(" + label.substr(label.find(' ') + 1) + ")";
}

std::string XChain(const Step& step, bool colouring) {
  const std::string s = SymbolList(step.symbols);
  const std::vector<ChainNode>& chain = step.chain;
  std::string text = TechniqueLabel(step.technique) + std::string(colouring ? " (coloriage simple)" : "") + " sur " + s +
                     " : si " + CellLabel(chain.front().cell) + " n'est pas " + s;
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    // Starting from "the first cell lacks s", a strong link forces s into the next cell and a weak
    // one keeps it out. Over four cells A to D: A is not, B is, C is not, D is. The chain must end
    // on a strong link for the conclusion "A or D" to hold.
    const bool strong = i % 2 == 0;
    text += std::string(i == 0 ? ", " : ", donc ") + CellLabel(chain[i + 1].cell) + (strong ? " l'est " : " ne l'est pas ") +
            LinkUnit(chain[i].unit);
  }
  return text + " ; " + CellLabel(chain.front().cell) + " ou " + CellLabel(chain.back().cell) + " est donc " + s +
         ", et " + Struck(step.symbols) + " des cases qui voient les deux : " + Targets(step) + ".";
}

std::string XYChain(const Step& step) {
  const std::string s = SymbolList(step.symbols);
  const std::vector<ChainNode>& chain = step.chain;
  std::string text = TechniqueLabel(step.technique) + std::string(" : si ") + WithCandidates(step, chain.front().cell) +
                     " n'est pas " + s + ", c'est " + Symbol(chain.front().symbol);
  for (std::size_t i = 1; i < chain.size(); ++i) {
    // The link is stored on the node it leaves, hence i - 1. For s = 3 and cells {3, 5}, {5, 8},
    // {8, 3}, the symbols told are 5, 8, 3: if the first cell is not 3, the last one is.
    text += ", donc " + WithCandidates(step, chain[i].cell) + " est " + Symbol(chain[i].symbol) + " " +
            LinkUnit(chain[i - 1].unit);
  }
  return text + " ; " + CellLabel(chain.front().cell) + " ou " + CellLabel(chain.back().cell) + " est donc " + s +
         ", et " + Struck(step.symbols) + " des cases qui voient les deux : " + Targets(step) + ".";
}

// "a", "a ou b", "a, b ou c".
std::string JoinOr(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " ou " : ", ";
    text += items[i];
  }
  return text;
}

// Declared ahead because Fact and Branch call each other. The recursion ends only if no nested
// chain leads back to itself through `inner`.
std::string Branch(const Step& step, const std::vector<ChainNode>& chain, std::size_t& i);

// "alors L8C14 n'a plus de candidat", "alors B n'a plus de place dans la ligne 8".
std::string Contradiction(const ChainNode& end) {
  // A negative symbol selects the case of a cell without candidates; otherwise the node's unit is
  // read and must be set.
  if (end.symbol < 0) return "alors " + CellLabel(end.cell) + " n'a plus de candidat";
  return "alors " + Symbol(end.symbol) + " n'a plus de place dans " + UnitLabel(end.unit);
}

// "L3C9 = 7", "L4C2 ≠ 5": a fact of a forcing chain; a nested strike with
// the chain that makes it, « L4C2 ≠ 5 (car si L4C2 = 5 : … ; alors …) ».
std::string Fact(const Step& step, const ChainNode& n) {
  switch (n.role) {
    case ChainRole::Struck: return CellLabel(n.cell) + " ≠ " + Symbol(n.symbol);
    case ChainRole::Nested: {
      std::string text = CellLabel(n.cell) + " ≠ " + Symbol(n.symbol);
      // Without a valid index into step.nested the strike is still told, but its proof is replaced
      // by a short mention.
      if (n.inner < 0 || n.inner >= static_cast<int>(step.nested.size())) return text + " (par l'absurde)";
      const std::vector<ChainNode>& inner = step.nested[static_cast<std::size_t>(n.inner)];
      std::size_t i = 0;
      text += " (car " + Branch(step, inner, i);
      // Branch has left i on the node that stopped it, normally the contradiction; a chain that
      // ends without one gets no closing clause.
      return text + (i < inner.size() ? " ; " + Contradiction(inner[i]) : std::string()) + ")";
    }
    default: break;
  }
  return CellLabel(n.cell) + " = " + Symbol(n.symbol);
}

// "si L3C5 = A : L3C9 = 7, L8C9 = B" for the nodes of one branch from `i`;
// `i` is left on the first node past the branch.
std::string Branch(const Step& step, const std::vector<ChainNode>& chain, std::size_t& i) {
  const ChainNode& assumption = chain[i];
  std::vector<std::string> facts;
  // The first ++i steps over the assumption itself, which would otherwise stop the loop at once.
  // Stopping at the next assumption lets a caller tell branches one after another: in assumption,
  // fact, fact, assumption, fact, result, i goes from 0 to 3, then to 5.
  for (++i; i < chain.size() && chain[i].role != ChainRole::Assumption && chain[i].role != ChainRole::Contradiction &&
            chain[i].role != ChainRole::Result;
       ++i) {
    facts.push_back(Fact(step, chain[i]));
  }
  return "si " + CellLabel(assumption.cell) + " = " + Symbol(assumption.symbol) + " : " +
         (facts.empty() ? std::string("directement") : Join(facts));
}

std::string Forcing(const Step& step) {
  const std::vector<ChainNode>& chain = step.chain;
  std::string text = TechniqueLabel(step.technique);
  if (step.technique == Technique::DynamicChain) text += " (profondeur " + std::to_string(step.depth) + ")";
  text += " : ";
  std::size_t i = 0;
  // A final result node marks a verity chain; without it the chain is told as a contradiction.
  // Being last and not an assumption, that node also ends the loop over the branches below, which
  // has no size check.
  if (chain.back().role == ChainRole::Result) {
    const ChainNode& result = chain.back();
    // The result node does not say whether its symbol is placed or struck; the step's entry for
    // that cell decides.
    const bool placement = step.Find(result.cell) != nullptr && step.Find(result.cell)->placed >= 0;
    std::vector<std::string> ways;
    for (const ChainNode& n : chain) {
      // Without units the branches are the candidates of one cell, so symbols tell them apart;
      // with a unit they are the places of one symbol, so cells do.
      if (n.role == ChainRole::Assumption) ways.push_back(step.units.empty() ? Symbol(n.symbol) : CellLabel(n.cell));
    }
    if (step.units.empty()) {
      text += CellLabel(chain.front().cell) + " vaut " + JoinOr(ways);
    } else {
      text += "dans " + UnitLabel(step.units.front()) + ", " + Symbol(chain.front().symbol) + " ne peut aller qu'en " + JoinOr(ways);
    }
    while (chain[i].role == ChainRole::Assumption) text += " ; " + Branch(step, chain, i);
    const std::string fact = CellLabel(result.cell) + (placement ? " = " : " ≠ ") + Symbol(result.symbol);
    return text + " ; dans tous les cas, " + fact + ". Donc " + Symbol(result.symbol) +
           (placement ? " est placé en " : " est retiré de ") + CellLabel(result.cell) + ".";
  }
  text += Branch(step, chain, i);  // leaves i on the contradiction
  // Only the first contradiction node is told, even when several follow, one for each cell where
  // the symbol could go.
  text += " ; " + Contradiction(chain[i]);
  // The assumption led to a contradiction, so it is the assumed symbol that leaves its own cell.
  return text + ". Donc " + Symbol(chain.front().symbol) + " est retiré de " + CellLabel(chain.front().cell) + ".";
}

std::string SearchStep(const Step& step) {
  const StepCell& c = step.cells.front();
  return TechniqueLabel(step.technique) + std::string(" : aucune technique ne s'applique ; d'après la solution, ") +
         CellLabel(c.cell) + " (candidats " + SymbolList(c.pattern) + ") reçoit " + Symbol(c.placed) + ".";
}

}  // namespace

// Merges into the cell's existing entry, so that a cell appears once however many calls name it.
// Find and the sentence builders rely on this.
void Step::AddPattern(int cell, Mask candidates) {
  for (StepCell& c : cells) {
    if (c.cell == cell) {
      c.pattern |= candidates;
      return;
    }
  }
  cells.push_back(StepCell{cell, candidates, 0, -1});
}

void Step::AddStrike(int cell, Mask struckSymbols) {
  for (StepCell& c : cells) {
    if (c.cell == cell) {
      // Only the struck mask changes, so a cell can be pattern and target at once, whichever call
      // came first.
      c.struck |= struckSymbols;
      return;
    }
  }
  cells.push_back(StepCell{cell, 0, struckSymbols, -1});
}

void Step::AddPlacement(int cell, int symbol) {
  for (StepCell& c : cells) {
    if (c.cell == cell) {
      // Overwrites instead of merging: a cell takes one symbol, and the last call wins.
      c.placed = symbol;
      return;
    }
  }
  cells.push_back(StepCell{cell, 0, 0, symbol});
}

bool Step::Places() const {
  // Compares with 0 inclusive because 0 is a valid symbol number; -1 stands for no placement.
  return std::any_of(cells.begin(), cells.end(), [](const StepCell& c) { return c.placed >= 0; });
}

bool Step::Strikes() const {
  // An entry made by AddStrike with an empty mask does not count as a strike.
  return std::any_of(cells.begin(), cells.end(), [](const StepCell& c) { return c.struck != 0; });
}

// The pointer goes into cells: an Add call that appends may invalidate it, and the sort in
// Describe may leave it on another cell.
const StepCell* Step::Find(int cell) const {
  for (const StepCell& c : cells) {
    if (c.cell == cell) return &c;
  }
  return nullptr;
}

const std::string& Describe(Step& step) {
  // Gives the lists in the sentence a fixed order and changes step.cells for the caller too. The
  // chain is left alone, since its order is the reasoning.
  std::sort(step.cells.begin(), step.cells.end(), [](const StepCell& a, const StepCell& b) { return a.cell < b.cell; });
  switch (step.technique) {
    case Technique::NakedSingle:
    case Technique::HiddenSingle: step.sentence = Singles(step); break;
    case Technique::Pointing:
    case Technique::Claiming: step.sentence = Locked(step); break;
    case Technique::NakedPair:
    case Technique::HiddenPair:
    case Technique::NakedTriple:
    case Technique::HiddenTriple:
    case Technique::NakedQuad:
    case Technique::HiddenQuad: step.sentence = Subset(step); break;
    case Technique::XWing:
    case Technique::Swordfish:
    case Technique::Jellyfish: step.sentence = Fish(step); break;
    case Technique::XYWing:
    case Technique::XYZWing: step.sentence = Wing(step); break;
    // The last node is left out: it has no link, and its default `strong` of false would rule out
    // every colouring. The chain must not be empty, or end() - 1 is invalid.
    case Technique::XChain: {
      // Simple colouring: every link joins the only two places of the symbol in its unit.
      const bool colouring = std::all_of(step.chain.begin(), step.chain.end() - 1, [](const ChainNode& n) { return n.strong; });
      step.sentence = XChain(step, colouring);
      break;
    }
    case Technique::XYChain: step.sentence = XYChain(step); break;
    case Technique::ContradictionChain:
    case Technique::VerityChain:
    case Technique::ContradictionChainLocked:
    case Technique::VerityChainLocked:
    case Technique::DynamicChain: step.sentence = Forcing(step); break;
    case Technique::Search: step.sentence = SearchStep(step); break;
  }
  return step.sentence;
}

std::string SymbolList(Mask symbols) {
  std::vector<std::string> items;
  for (const int s : SetBits(symbols)) items.push_back(Symbol(s));
  return Join(items);
}

std::string SymbolSet(Mask symbols) {
  std::string text = "{";
  // A size above 1 means a symbol already follows the brace, so a comma is due; an empty mask
  // gives "{}".
  for (const int s : SetBits(symbols)) text += (text.size() > 1 ? ", " : "") + Symbol(s);
  return text + "}";
}

}  // namespace mosalix::puzzle
