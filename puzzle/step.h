// A step: one deduction of a technique, told as a person follows it.
//
// Every deduction of the rating is a step: its technique, the cells and
// candidates that make the pattern (the "why"), what it does (one placement,
// or the candidates it strikes, each cell named), and a French sentence.
//
// In every text a person reads, rows, columns and boxes are numbered from 1:
// rows from the top, columns from the left, boxes from left to right and top
// to bottom (box 1 top left, box 6 top right, box 36 bottom right); a cell is
// written "L5C12" (row 5, column 12). Symbols are written as in the grid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "technique.h"
#include "units.h"
#include "words.h"

namespace mosalix::puzzle {

// What a cell is to a step, by what the step shows in it. A cell can be a
// pattern cell and a target at once (a hidden pair strikes the other
// candidates of its own two cells).
enum class CellRole {
  Pattern,    // its `pattern` candidates make the pattern; nothing is struck from it
  Target,     // the step strikes its `struck` candidates (it may be a pattern cell too)
  Placement,  // the step places `placed` into it
};

struct StepCell {
  int cell = 0;        // index (units.h)
  Mask pattern = 0;    // its candidates that make the pattern (bit s for symbol s)
  Mask struck = 0;     // its candidates that the step strikes
  int placed = -1;     // the symbol the step places into it, -1 for none
  CellRole Role() const {
    return placed >= 0 ? CellRole::Placement : struck != 0 ? CellRole::Target : CellRole::Pattern;
  }
};

// One node of a chain, in the order of the reasoning, with the link to the
// next node. For a chain of one symbol (X-chain) the nodes are cells of that
// symbol; link i joins nodes i and i + 1 and is strong for even i: the two
// cells are the only places of the symbol in `unit`; a weak link (odd i)
// only needs them to share `unit`, and `strong` tells when they are its only
// two places all the same. For an XY-chain and the wings, `symbol` is what
// the cell holds when the first cell lacks the symbol that opens the chain
// (the symbol struck); the pivot of an XYZ-wing can then hold two, and
// `symbol` is the one that is not struck.
//
// A forcing chain (step 5) gives every node a role instead: its assumption
// (`cell` = `symbol`), then the facts that follow in the order they follow,
// then the contradiction or the common result. A verity chain has one
// assumption per branch (`branch` 0, 1, ...), each followed by its facts.
enum class ChainRole : std::uint8_t {
  Link,           // a node of the chains of step 4
  Assumption,     // `cell` is assumed to hold `symbol`
  Placed,         // `symbol` follows in `cell` by a single (a hidden one of `unit` when unit >= 0)
  Struck,         // `symbol` leaves `cell` by locked candidates in `unit`
  Nested,         // `symbol` leaves `cell`: assumed there, it leads to a contradiction (dynamic chains)
  Contradiction,  // `cell` has no candidate left (`symbol` -1), or `symbol` no place in `unit`
                  // (one node for each cell where it could go)
  Result,         // what every branch gives: `symbol` placed in `cell`, or struck from it
};

struct ChainNode {
  int cell = 0;
  int symbol = 0;
  int unit = -1;        // the unit of the link to the next node; -1 for the last node
  bool strong = false;  // X-chains: that link joins the symbol's only two places in `unit`
  ChainRole role = ChainRole::Link;
  int branch = 0;       // verity chains: the branch of the node
  int inner = -1;       // Nested: the chain of the contradiction it leads to, in Step::nested
};

struct Step {
  Technique technique = Technique::NakedSingle;
  // The symbols of the pattern: the single's symbol; the symbol of locked
  // candidates, of a fish, of an X-chain; the symbols of a naked subset or
  // of a hidden one; z of a wing; the symbol struck by an XY-chain.
  Mask symbols = 0;
  // The units the sentence names (units.h): the unit of a hidden single or
  // of a subset; the box then the line of pointing, the line then the box of
  // claiming; the base lines then the cover lines of a fish. Empty for the
  // others.
  std::vector<int> units;
  std::vector<StepCell> cells;    // the cells the step shows, by index, each once
  std::vector<ChainNode> chain;   // wings and chains: their cells in the order of the reasoning
  int depth = 0;                  // dynamic chains: how deep assumptions nest inside the assumption (1..)
  // Dynamic chains: the chain of each nested strike (ChainNode::inner), from
  // its assumption to its contradiction, its own nested strikes referring to
  // chains of this list too.
  std::vector<std::vector<ChainNode>> nested;
  std::string sentence;           // French, filled by Describe

  // The step's pattern candidates in `cell`, its strikes, its placement.
  void AddPattern(int cell, Mask candidates);
  void AddStrike(int cell, Mask symbols);
  void AddPlacement(int cell, int symbol);
  // Whether it places a symbol; whether it strikes any candidate.
  bool Places() const;
  bool Strikes() const;
  const StepCell* Find(int cell) const;
};

// The sentence of `step`, from its fields, e.g. « Paire nue {4, K} dans la
// ligne 12 (colonnes 3 et 17) : 4 et K sont retirés des autres cases de la
// ligne (L12C5, L12C30). » Sets step.sentence and returns it.
const std::string& Describe(Step& step);

// "L5C12", its cell back, "la ligne 5" (words.h).
using words::CellLabel;
using words::CellFromLabel;
using words::UnitLabel;
// "4", "4 et K", "4, 9 et K": the symbols of a mask in alphabet order.
std::string SymbolList(Mask symbols);
// "{4, 9, K}".
std::string SymbolSet(Mask symbols);

}  // namespace mosalix::puzzle
