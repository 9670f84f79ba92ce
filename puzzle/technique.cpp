/*
 * Maps levels and techniques to fixed texts, and level names back to levels. A technique has two
 * texts: a French label that opens the sentence of a step, and an ASCII key in lower case with
 * underscores. The returned pointers are to string literals, so callers neither free them nor need
 * to copy them.
 */
#include "technique.h"

namespace mosalix::puzzle {

const char* LevelName(Level level) {
  switch (level) {
    case Level::Facile: return "facile";
    case Level::Moyen: return "moyen";
    case Level::Difficile: return "difficile";
    case Level::Extreme: return "extrême";
  }
  // Reached only by a value outside the four cases; callers get an empty text, never a null
  // pointer.
  return "";
}

// Compares bytes exactly, with no trimming or case folding: "Facile" or "facile " gives nullopt.
std::optional<Level> ParseLevel(std::string_view name) {
  if (name == "facile") return Level::Facile;
  if (name == "moyen") return Level::Moyen;
  if (name == "difficile") return Level::Difficile;
  // "\xC3\xAA" is ê composed, "e\xCC\x82" e with the combining circumflex: one text to a reader.
  if (name == "extr\xC3\xAAme" || name == "extre\xCC\x82me" || name == "extreme") return Level::Extreme;
  return std::nullopt;
}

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
    case Technique::Search: return "search";
  }
  return "";
}

}  // namespace mosalix::puzzle
