/*
 * Builds French phrases and report keys from cell indices, unit indices, conflicts and verdicts.
 * Indices count from 0 and are raised by 1 on the way to text; CellFromLabel makes the reverse
 * trip. The conflict sentences are assembled from the cell and unit wordings, and several verdict
 * functions draw on the same few phrases, so changing one of those changes each sentence that
 * includes it. Nothing is stored between calls.
 */
#include "words.h"

namespace mosalix::words {

// Returns one of the caller's two pointers, not a copy. The count is unsigned, so a negative value
// passed in would wrap to a huge one and take the plural.
const char* Agreed(std::uint64_t count, const char* singular, const char* plural) {
  return count < 2 ? singular : plural;
}

// Cell 155 is row 4, column 11 from 0, hence "L5C12".
std::string CellLabel(int cell) {
  return "L" + std::to_string(CellRow(cell) + 1) + "C" + std::to_string(CellColumn(cell) + 1);
}

// Reads the label once from left to right, `at` being the next unread character; the first
// mismatch ends in -1.
int CellFromLabel(std::string_view label) {
  // A number 1..36 from `at`, moving `at` past it; 0 when there is none.
  const auto number = [&](std::size_t& at) {
    int n = 0;
    // Kept to tell an empty run of digits from a number, to limit it to two digits and to find its
    // first one.
    const std::size_t start = at;
    while (at < label.size() && label[at] >= '0' && label[at] <= '9' && at - start < 2) n = n * 10 + (label[at++] - '0');
    // 0 can signal failure because rows and columns count from 1. Two digits at most keep n under
    // 100; a third stays unread and fails the caller's next test, as in "L123C4", where 3 stands
    // in place of C.
    return at == start || label[start] == '0' || n > kSide ? 0 : n;
  };
  std::size_t at = 0;
  // The size is tested before the character is read, so an empty label is refused without an
  // access past its end.
  if (at == label.size() || (label[at] != 'L' && label[at] != 'l')) return -1;
  // Steps over the letter first; for "L" alone `at` is then the end, and number gives 0.
  const int row = number(++at);
  if (row == 0 || at == label.size() || (label[at] != 'C' && label[at] != 'c')) return -1;
  const int column = number(++at);
  // Text left after the column, as in "L5C12x", makes the whole label invalid.
  if (column == 0 || at != label.size()) return -1;
  return CellAt(row - 1, column - 1);
}

std::string CellPlace(int cell) {
  return "ligne " + std::to_string(CellRow(cell) + 1) + ", colonne " + std::to_string(CellColumn(cell) + 1);
}

// The number is the rank within the kind: unit 47 is column 11 from 0, so "la colonne 12".
std::string UnitLabel(int unit) {
  const std::string number = std::to_string(IndexInKind(unit) + 1);
  switch (KindOf(unit)) {
    case UnitKind::Row: return "la ligne " + number;
    case UnitKind::Column: return "la colonne " + number;
    case UnitKind::Box: break;
  }
  return "le bloc " + number;
}

// Expects a row or a column: a kind other than Row, Box included, gets the column word.
const char* LineWord(UnitKind kind, bool plural) {
  if (kind == UnitKind::Row) return plural ? "lignes" : "ligne";
  return plural ? "colonnes" : "colonne";
}

const char* UnitKey(UnitKind kind) {
  switch (kind) {
    case UnitKind::Row: return "row";
    case UnitKind::Column: return "column";
    case UnitKind::Box: break;
  }
  return "box";
}

// The conflict holds a kind and a rank, which UnitOf joins into the unit index UnitLabel takes.
// The symbol is wrapped in a string because adding a char to a literal would move the pointer
// instead of appending.
std::string ConflictSentence(const search::Conflict& c) {
  return "Le symbole « " + std::string(1, c.symbol) + " » figure deux fois dans " + UnitLabel(UnitOf(c.unit, c.index)) +
         " : " + CellPlace(c.first) + " et " + CellPlace(c.second) + ".";
}

std::string ConflictHintSentence(const std::vector<search::Conflict>& conflicts) {
  // front() on an empty vector is undefined behaviour, so the caller checks for conflicts first.
  const search::Conflict& c = conflicts.front();
  std::string text = "Conflit : " + std::string(1, c.symbol) + " figure deux fois dans " + UnitLabel(UnitOf(c.unit, c.index)) + ", en " +
                     CellLabel(c.first) + " et " + CellLabel(c.second) + ".";
  // The first conflict is already named, so three conflicts announce 2 others.
  if (conflicts.size() > 1) text += " Autres conflits : " + std::to_string(conflicts.size() - 1) + ".";
  return text;
}

namespace {
// Shared by VerdictSentence and NoLevelReason, which need more than the single word VerdictWords
// has for Undecided.
constexpr const char* kStopped = "la recherche s'est arrêtée avant de conclure";
}  // namespace

const char* ConflictingGivens() { return "des données se contredisent"; }

const char* VerdictWords(search::Verdict verdict) {
  switch (verdict) {
    case search::Verdict::Conflicts: return ConflictingGivens();
    case search::Verdict::None: return "aucune solution";
    case search::Verdict::One: return "une seule solution";
    case search::Verdict::Several: return "plusieurs solutions";
    case search::Verdict::Undecided: break;
  }
  return "indécis";
}

// Conflicts and Undecided return a complete clause of their own; the other verdicts put a subject
// and verb before VerdictWords.
std::string VerdictSentence(search::Verdict verdict) {
  switch (verdict) {
    case search::Verdict::Conflicts: return ConflictingGivens();
    // "aucune" needs the negative "n'a", so None cannot share the case below.
    case search::Verdict::None: return std::string("la grille n'a ") + VerdictWords(verdict);
    case search::Verdict::One:
    case search::Verdict::Several: return std::string("la grille a ") + VerdictWords(verdict);
    case search::Verdict::Undecided: break;
  }
  return kStopped;
}

const char* VerdictKey(search::Verdict verdict) {
  switch (verdict) {
    case search::Verdict::Conflicts: return "conflicts";
    case search::Verdict::None: return "none";
    case search::Verdict::One: return "one";
    case search::Verdict::Several: return "several";
    case search::Verdict::Undecided: break;
  }
  return "undecided";
}

const char* NoLevelReason(search::Verdict verdict) {
  switch (verdict) {
    case search::Verdict::Conflicts: return ConflictingGivens();
    case search::Verdict::None:
    case search::Verdict::Several: return VerdictWords(verdict);
    case search::Verdict::Undecided: return kStopped;
    case search::Verdict::One: break;
  }
  return "";
}

// Empty for both Conflicts and One, so the caller has to look at the verdict to tell them apart.
const char* NoHintSentence(search::Verdict verdict) {
  switch (verdict) {
    case search::Verdict::None: return "La grille n'a aucune solution : pas d'indice possible.";
    case search::Verdict::Several: return "La grille a plusieurs solutions : pas d'indice qui mène à une solution unique.";
    case search::Verdict::Undecided: return "La recherche de la solution s'est arrêtée avant de conclure : pas d'indice.";
    case search::Verdict::Conflicts:  // ConflictHintSentence names them
    case search::Verdict::One: break;
  }
  return "";
}

// `seconds` appears only in the Undecided sentence and is ignored for the other verdicts.
std::string WindowVerdict(search::Verdict verdict, int seconds) {
  switch (verdict) {
    case search::Verdict::Conflicts:
    case search::Verdict::None: return "Aucune solution : les données de la grille se contredisent.";
    case search::Verdict::Several:
      return "Plusieurs solutions : les données de la grille ne suffisent pas à en fixer une seule.";
    case search::Verdict::Undecided:
      return "Indécis : la recherche s'est arrêtée après " + std::to_string(seconds) + " s sans conclure.";
    case search::Verdict::One: break;
  }
  return "Une seule solution.";
}

// The comma before the score and the final full stop are added here, so `score` comes without
// them. `level` must not be null, since it is appended as a C string.
std::string WindowOneSolution(const char* level, const std::string& score) {
  return std::string("Une seule solution, de niveau ") + level + (score.empty() ? "" : ", " + score) + ".";
}

}  // namespace mosalix::words
