// The techniques of the rating, the levels they make, and their French names.
#pragma once

#include <optional>
#include <string_view>

namespace mosalix::puzzle {

// The deductions counted by the rating, easiest first; a harder one is tried
// only when every easier one is stuck. One application is:
enum class Technique {
  // Step 1.
  NakedSingle,   // one placement into an empty cell left with a single candidate
  HiddenSingle,  // one placement of a symbol left with a single cell in a row, column or box
                 // (taken only when no cell has a single candidate)
  // Step 2.
  Pointing,      // one box and symbol whose cells lie in one row or column of the box,
                 // the symbol then struck from the rest of that row or column
  Claiming,      // one row or column and symbol whose cells lie in one box,
                 // the symbol then struck from the rest of the box
  // Step 3.
  NakedPair,     // two cells of a unit that can take only the same two symbols,
                 // those then struck from the unit's other cells
  HiddenPair,    // two symbols that only the same two cells of a unit can take,
                 // the other candidates of those cells then struck
  NakedTriple,   // three cells of a unit that can take only three symbols between them
  HiddenTriple,  // three symbols that only three cells of a unit can take between them
  NakedQuad,     // four cells of a unit that can take only four symbols between them
  HiddenQuad,    // four symbols that only four cells of a unit can take between them
  // Step 4 (expert.h).
  XWing,         // basic fish of size 2: a symbol whose places in two rows (columns) lie in
                 // two columns (rows), then struck from the rest of those columns (rows)
  Swordfish,     // the same with three lines
  Jellyfish,     // the same with four lines
  XYWing,        // a cell {x, y} seeing cells {x, z} and {y, z}: z struck from the cells
                 // that see both of these
  XYZWing,       // a cell {x, y, z} seeing cells {x, z} and {y, z}: z struck from the cells
                 // that see all three
  XChain,        // a chain of one symbol, alternately "only two places in a unit" and
                 // "in the same unit", that starts and ends with the former: one of its
                 // two ends holds the symbol, which is struck from the cells that see both
                 // (simple colouring is the chain made of the former links only)
  XYChain,       // a chain of cells of two candidates each, each seeing the next and sharing
                 // a candidate with it: its two ends cannot both lack the candidate that
                 // opens and closes it, which is struck from the cells that see both
  // Step 5 (forcing.h): an assumption followed to its consequences.
  ContradictionChain,        // a candidate assumed placed leads by singles to a cell without candidate
                             // or a symbol without a place in a unit: it is struck
  VerityChain,               // every candidate of a cell, or every place of a symbol in a unit, leads by
                             // singles to the same placement or elimination: it is made
  ContradictionChainLocked,  // the contradiction, followed by singles and locked candidates
  VerityChainLocked,         // the verity, followed by singles and locked candidates
  DynamicChain,              // the contradiction, followed by singles, locked candidates and assumptions
                             // inside the assumption (nested to `Step::depth`)
  Search,        // the complete solver finishing the grid where all of the above are stuck (0 or 1)
};
inline constexpr int kTechniqueCount = 23;

// The level of a proper puzzle: the highest step of difficulty it needs.
enum class Level { Facile = 1, Moyen = 2, Difficile = 3, Expert = 4, Extreme = 5 };
inline constexpr int kLevelCount = 5;

// 1 singles, 2 locked candidates, 3 naked and hidden subsets, 4 fish, wings
// and chains, 5 forcing chains and search.
constexpr int StepOf(Technique t) {
  return t <= Technique::HiddenSingle ? 1
         : t <= Technique::Claiming   ? 2
         : t <= Technique::HiddenQuad ? 3
         : t <= Technique::XYChain    ? 4
                                      : 5;
}

// "facile", "moyen", "difficile", "expert", "extrême".
const char* LevelName(Level level);
// A level by its name, with or without the accent of "extrême", the accent
// composed (U+00EA) or decomposed (e, then U+0302), as keyboards and file
// names give it; nothing when unknown.
std::optional<Level> ParseLevel(std::string_view name);
// The French name of a technique, as shown to a person ("Singleton caché").
const char* TechniqueLabel(Technique technique);
// A short ASCII key for scripts ("hidden_single").
const char* TechniqueKey(Technique technique);

}  // namespace mosalix::puzzle
