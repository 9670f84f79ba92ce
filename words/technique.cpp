/*
 * Maps levels and techniques to fixed strings, and level names back to levels. Each function is a
 * plain switch or run of comparisons, with no shared state and no order of calls. The returned
 * pointers are to string literals, so they stay valid for the whole program and are not to be
 * freed. Technique strings go one way only, while ParseLevel reads back the names LevelName gives,
 * so a new level needs a line in both.
 */
#include "technique.h"

namespace mosalix::puzzle {

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// level added without a name.
const char* LevelName(Level level) {
  switch (level) {
    case Level::Facile: return "facile";
    case Level::Moyen: return "moyen";
    case Level::Difficile: return "difficile";
    case Level::Expert: return "expert";
    case Level::Extreme: return "extrême";
  }
  // Reached only by a value outside the enumerators; the result is still a string that can be
  // printed or appended.
  return "";
}

// Compares byte for byte, without case folding, trimming or Unicode normalisation: "Facile" gives
// nothing, and each spelling of the accent has to be listed. The hex escapes can stand right
// before "me" because m is not a hex digit; a letter from a to f there would be absorbed into the
// escape.
std::optional<Level> ParseLevel(std::string_view name) {
  if (name == "facile") return Level::Facile;
  if (name == "moyen") return Level::Moyen;
  if (name == "difficile") return Level::Difficile;
  if (name == "expert") return Level::Expert;
  // "\xC3\xAA" is ê composed, "e\xCC\x82" e with the combining circumflex: one text to a reader.
  if (name == "extr\xC3\xAAme" || name == "extre\xCC\x82me" || name == "extreme") return Level::Extreme;
  return std::nullopt;
}

// Pointing and Claiming share their first words, so the parenthesis is what tells them apart.
const char* TechniqueLabel(Technique technique) {
  switch (technique) {
    case Technique::NakedSingle: return "Candidat unique";
    case Technique::HiddenSingle: return "Singleton caché";
    case Technique::Pointing: return "Candidats bloqués (pointage)";
    case Technique::Claiming: return "Candidats bloqués (réclamation)";
    case Technique::NakedPair: return "Paire nue";
    case Technique::HiddenPair: return "Paire cachée";
    case Technique::NakedTriple: return "Triplet nu";
    case Technique::HiddenTriple: return "Triplet caché";
    case Technique::NakedQuad: return "Quadruplet nu";
    case Technique::HiddenQuad: return "Quadruplet caché";
    case Technique::XWing: return "X-wing";
    case Technique::Swordfish: return "Swordfish";
    case Technique::Jellyfish: return "Jellyfish";
    case Technique::XYWing: return "XY-wing";
    case Technique::XYZWing: return "XYZ-wing";
    case Technique::XChain: return "Chaîne X";
    case Technique::XYChain: return "Chaîne XY";
    case Technique::ContradictionChain: return "Chaîne de contradiction";
    case Technique::VerityChain: return "Chaîne de vérité";
    case Technique::ContradictionChainLocked: return "Chaîne de contradiction avec candidats bloqués";
    case Technique::VerityChainLocked: return "Chaîne de vérité avec candidats bloqués";
    case Technique::DynamicChain: return "Chaîne dynamique";
    case Technique::Search: return "Recherche";
  }
  return "";
}

const char* TechniqueKey(Technique technique) {
  switch (technique) {
    case Technique::NakedSingle: return "naked_single";
    case Technique::HiddenSingle: return "hidden_single";
    case Technique::Pointing: return "pointing";
    case Technique::Claiming: return "claiming";
    case Technique::NakedPair: return "naked_pair";
    case Technique::HiddenPair: return "hidden_pair";
    case Technique::NakedTriple: return "naked_triple";
    case Technique::HiddenTriple: return "hidden_triple";
    case Technique::NakedQuad: return "naked_quad";
    case Technique::HiddenQuad: return "hidden_quad";
    case Technique::XWing: return "x_wing";
    case Technique::Swordfish: return "swordfish";
    case Technique::Jellyfish: return "jellyfish";
    case Technique::XYWing: return "xy_wing";
    case Technique::XYZWing: return "xyz_wing";
    case Technique::XChain: return "x_chain";
    case Technique::XYChain: return "xy_chain";
    case Technique::ContradictionChain: return "contradiction_chain";
    case Technique::VerityChain: return "verity_chain";
    case Technique::ContradictionChainLocked: return "contradiction_chain_locked";
    case Technique::VerityChainLocked: return "verity_chain_locked";
    case Technique::DynamicChain: return "dynamic_chain";
    case Technique::Search: return "search";
  }
  return "";
}

}  // namespace mosalix::puzzle
