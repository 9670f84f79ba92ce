// The French words in which the engine's results are told to a person, each
// written once: the plural rule, the labels of cells and units, the verdicts
// of a grid in each of the forms the window, sdk36, the booklet and the hints
// give them. technique.h holds the techniques' and levels' names. Rewording
// one of these is a change of words.cpp alone.
//
// Cells and units are taken as indices (units.h); the labels count rows,
// columns and boxes from 1, as every text a person reads does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search.h"
#include "units.h"

namespace mosalix::words {

// ---- The plural rule ----

// The noun of a count as French agrees it: singular for 0 and 1 ("0 case
// remplie", "1 conflit"), plural from 2 on.
const char* Agreed(std::uint64_t count, const char* singular, const char* plural);

// ---- Cells and units ----

// "L5C12" for the cell of row 5 and column 12 (index 4 * 36 + 11).
std::string CellLabel(int cell);
// The cell index of such a label ("L5C12", the letters in either case, no
// sign, space or leading zero), or -1 when `label` is not one.
int CellFromLabel(std::string_view label);
// "ligne 5, colonne 12" for the same cell.
std::string CellPlace(int cell);
// "la ligne 5", "la colonne 12", "le bloc 3" for units 4, 47, 74.
std::string UnitLabel(int unit);
// "ligne" or "lignes" for a row, "colonne" or "colonnes" for a column.
const char* LineWord(UnitKind kind, bool plural);
// "row", "column", "box": a unit's kind in the JSON reports.
const char* UnitKey(UnitKind kind);

// ---- Conflicts among the givens ----

// "Le symbole « K » figure deux fois dans la ligne 3 : ligne 3, colonne 1 et
// ligne 3, colonne 9.", as sdk36's reports list each conflict.
std::string ConflictSentence(const search::Conflict& conflict);
// "Conflit : K figure deux fois dans la ligne 3, en L3C1 et L3C9." and, when
// there are more, " Autres conflits : 2.": the hint on a grid in conflict,
// which names the first (`conflicts` is not empty).
std::string ConflictHintSentence(const std::vector<search::Conflict>& conflicts);

// ---- Verdicts ----

// Givens in conflict, as a reason: "des données se contredisent".
const char* ConflictingGivens();
// The verdict in the words of every report: "aucune solution", "une seule
// solution", "plusieurs solutions", "indécis" (Conflicts: ConflictingGivens).
const char* VerdictWords(search::Verdict verdict);
// The verdict as a sentence about the grid, without capital or full stop:
// "la grille n'a aucune solution", "la grille a une seule solution", "la
// recherche s'est arrêtée avant de conclure" (Conflicts: ConflictingGivens).
std::string VerdictSentence(search::Verdict verdict);
// Its key in the JSON reports: "conflicts", "none", "one", "several", "undecided".
const char* VerdictKey(search::Verdict verdict);
// Why a grid has no level, as a booklet's heading says it: "des données se
// contredisent", "aucune solution", "plusieurs solutions", "la recherche
// s'est arrêtée avant de conclure" (One has a level: "").
const char* NoLevelReason(search::Verdict verdict);
// Why a grid has no hint, as a hint's sentence: "La grille n'a aucune
// solution : pas d'indice possible." (One has a hint, and Conflicts the
// sentence that names the first, ConflictHintSentence: "").
const char* NoHintSentence(search::Verdict verdict);
// The window's sentence on a verdict: "Aucune solution : les données de la
// grille se contredisent." (for Conflicts too), "Une seule solution.",
// "Plusieurs solutions : …", "Indécis : la recherche s'est arrêtée après
// 30 s sans conclure." for a search of `seconds` whole seconds.
std::string WindowVerdict(search::Verdict verdict, int seconds);
// "Une seule solution, de niveau moyen." in the window; with a `score`,
// "Une seule solution, de niveau extrême, <score>.".
std::string WindowOneSolution(const char* level, const std::string& score = {});

}  // namespace mosalix::words
