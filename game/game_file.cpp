/*
 * Turns a GameState into text and back: the plain grid first, then a header and one keyword line
 * per fact, closed by an end line. Writing appends these in a fixed order and omits empty masks
 * and default colours. Reading hands the grid to GridTextReader, then feeds what follows line by
 * line to LinesReader, whose stage decides whether a line is a header, a fact or ignored. A bad
 * grid fails the whole read, but a bad game line is only left out and reported in leftOut. Finish
 * must run after the last line, as it adds the closing messages and checks the givens against the
 * cells.
 */
#include "game_file.h"

#include <cstdio>
#include <map>

#include "geometry.h"
#include "step.h"
#include "symbols.h"
#include "technique.h"

namespace mosalix::game {

namespace {

// The game lines: the header, then one line a fact, each a keyword and its
// values separated by spaces. Cells are written L5C12, rows L5.
constexpr std::string_view kHeader = "mosalix-partie";
// Keywords are matched against the lower-cased word of the file, so they must be written here in
// lower case.
constexpr std::string_view kGivens = "donnees";
constexpr std::string_view kNotes = "notes";
constexpr std::string_view kStruck = "barres";
constexpr std::string_view kBackground = "fond";
constexpr std::string_view kSymbolColour = "encre";
constexpr std::string_view kTime = "temps-ms";
constexpr std::string_view kSeed = "graine";
constexpr std::string_view kLevel = "niveau";
constexpr std::string_view kEnd = "fin";
// The reader strips a final '\r', so files whose lines end in '\n' alone are read just as well.
constexpr std::string_view kLineEnd = "\r\n";
// No given in a row of the givens.
constexpr char kNoGiven = '.';

// The lines left out are named one by one up to this many; the rest are counted.
constexpr std::size_t kNamedAtMost = 20;
// Cells named in one sentence.
constexpr std::size_t kCellsNamedAtMost = 8;

// The cells of an array of texts seen as the grid-access interface, for the
// grid file's own writer.
class TextsView : public CellTexts {
 public:
  // Only a reference is kept, so the cells must outlive the view.
  explicit TextsView(const Cells& cells) : cells_(cells) {}
  char ReadCellText(int n) const override {
    const char ch = cells_[static_cast<std::size_t>(CellIndexOf(n))];
    return IsSymbol(ch) ? ch : '\0';
  }
  void WriteCellText(int, char) override {}

 private:
  const Cells& cells_;
};

// Lists the symbols in bit order: a mask with bits 0, 1 and 3 set gives three characters, for
// indexes 0, 1 and 3.
std::string SymbolsOf(Mask mask) {
  std::string text;
  for (int s = 0; s < kSymbolCount; ++s) {
    if (mask >> s & 1) text.push_back(IndexSymbolChar(s));
  }
  return text;
}

std::string ColourText(Rgb colour) {
  // Exactly enough for '#', six digits and the closing null; the mask below keeps the number from
  // needing more than six. 0x12AB becomes "#0012AB".
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour & 0xFFFFFFu));
  return text;
}

void AddLine(std::string& out, std::string_view keyword, std::string_view a = {}, std::string_view b = {}) {
  out.append(keyword);
  if (!a.empty()) out.append(" ").append(a);
  if (!b.empty()) out.append(" ").append(b);
  out.append(kLineEnd);
}

// --- Reading ---------------------------------------------------------------

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// The tokens are views into `line`, valid only as long as its bytes are. Runs of blanks count as
// one separator, so no token is empty, and a blank line gives none.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    if (at > start) tokens.push_back(line.substr(start, at - start));
  }
  return tokens;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) {
    // Only ASCII letters change; the bytes of an accented letter, as in "extrême", pass through as
    // they are.
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower;
}

// A word of the file as a message shows it: at most 24 bytes, controls and
// bytes that are not text escaped.
std::string Shown(std::string_view word) {
  constexpr std::size_t kShownAtMost = 24;
  if (word.size() <= kShownAtMost) return gridfile::ShownName(word);
  return gridfile::ShownName(word.substr(0, kShownAtMost)) + "…";
}

// A symbol of the file: a symbol, or a lower-case letter for its capital.
std::optional<int> SymbolOf(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (!IsSymbol(ch)) return std::nullopt;
  return SymbolIndex(ch) - 1;
}

// One unreadable character rejects the whole text. Repeated symbols fold into one bit, and an
// empty text gives the empty mask, which is how a cell's line without symbols is read.
std::optional<Mask> MaskOf(std::string_view text) {
  Mask mask = 0;
  for (char ch : text) {
    const std::optional<int> s = SymbolOf(ch);
    if (!s) return std::nullopt;
    mask |= Mask{1} << *s;
  }
  return mask;
}

// A decimal number of at most `digits` digits, no sign.
std::optional<std::uint64_t> NumberOf(std::string_view text, std::size_t digits) {
  if (text.empty() || text.size() > digits) return std::nullopt;
  std::uint64_t n = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    // Past the range this wraps, and dividing by 10 no longer gives n back. 18446744073709551615
    // passes; with a final 6 instead, `next` wraps to 0 and the number is refused.
    const std::uint64_t next = n * 10 + static_cast<std::uint64_t>(ch - '0');
    if (next / 10 != n) return std::nullopt;  // past 2^64
    n = next;
  }
  return n;
}

std::optional<Rgb> ColourOf(std::string_view text) {
  // The '#' is optional, but exactly six digits must remain.
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  Rgb colour = 0;
  for (char ch : text) {
    int digit;
    if (ch >= '0' && ch <= '9') digit = ch - '0';
    else if (ch >= 'A' && ch <= 'F') digit = ch - 'A' + 10;
    else if (ch >= 'a' && ch <= 'f') digit = ch - 'a' + 10;
    else return std::nullopt;
    // Each digit pushes the earlier ones up four bits: after "1A" the value is 0x1A, and a
    // following "2" makes it 0x1A2.
    colour = colour << 4 | static_cast<Rgb>(digit);
  }
  return colour;
}

// Row label "L7": the row index, or -1.
int RowOf(std::string_view label) {
  // A leading zero is refused, so each row has one spelling of its number: "L7" gives 6, while
  // "L07" and "L0" give -1. "L36" gives 35 and "L37" is out of range.
  if (label.size() < 2 || (label[0] != 'L' && label[0] != 'l') || label[1] == '0') return -1;
  const std::optional<std::uint64_t> n = NumberOf(label.substr(1), 2);
  return n && *n >= 1 && *n <= kSide ? static_cast<int>(*n) - 1 : -1;
}

// Ten items come out as the first eight, then " et 2 autres".
std::string CellList(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size() && i < kCellsNamedAtMost; ++i) {
    if (i > 0) text += ", ";
    text += items[i];
  }
  if (items.size() > kCellsNamedAtMost) text += " et " + std::to_string(items.size() - kCellsNamedAtMost) + " autres";
  return text;
}

std::string Quote(std::string_view text) { return "« " + std::string(text) + " »"; }

// What the game lines say, read line after line.
class LinesReader {
 public:
  explicit LinesReader(GameFileRead& read) : read_(read) {}

  void Line(int number, std::string_view line);
  void Finish(bool cut);

 private:
  void LeaveOut(int number, const std::string& why) {
    // Past the limit a line is only counted, so a badly damaged file cannot fill the report;
    // Finish tells the count.
    if (namedLines_ == kNamedAtMost) {
      ++unnamedLines_;
      return;
    }
    ++namedLines_;
    read_.leftOut.push_back("Ligne " + std::to_string(number) + " : " + why + " ; ligne laissée de côté.");
  }
  // A fact given twice: the first is kept.
  bool Again(int number, int& first, const std::string& what) {
    // 0 means not seen yet. It cannot be mistaken for a real line, since game lines are numbered
    // after the grid's.
    if (first == 0) {
      first = number;
      return false;
    }
    LeaveOut(number, "deuxième ligne pour " + what + " (la première est la ligne " + std::to_string(first) + ")");
    return true;
  }
  // `word` as written, `keyword` in lower case.
  void Fact(int number, std::string_view word, const std::string& keyword, const std::vector<std::string_view>& values);

  GameFileRead& read_;
  GameState& state() { return read_.state; }
  // Header leads to Facts on a readable header, and Facts to AfterEnd on the end line. Foreign is
  // entered from Header when the lines are not a readable game, and is never left: all later lines
  // are skipped.
  enum class Stage { Header, Facts, AfterEnd, Foreign } stage_ = Stage::Header;
  int headerLine_ = 0;
  std::size_t namedLines_ = 0;  // lines left out and named in a sentence of their own
  int unnamedLines_ = 0;        // and those past kNamedAtMost, only counted
  bool noHeader_ = false;       // the lines after the grid do not start with the header
  int afterEnd_ = 0, firstAfterEnd_ = 0;
  std::array<int, kSide> givenRows_{};
  std::map<int, int> notesLines_, struckLines_, backgroundLines_, symbolLines_;
  int timeLine_ = 0, seedLine_ = 0, levelLine_ = 0;
  bool anyGiven_ = false;
};

// Dispatches one line according to the stage. `number` is the line's place in the whole file,
// blank lines and comments included, so that messages point at the right line.
void LinesReader::Line(int number, std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> tokens = Tokens(line);
  // Only a first word starting with '#' makes a comment; a colour value such as "#0012AB" comes
  // later on its line and is not affected.
  if (tokens.empty() || tokens.front().front() == '#') return;  // blank, or a comment
  switch (stage_) {
    case Stage::Foreign:
      return;
    case Stage::AfterEnd:
      // The first ignored line is remembered so Finish can report them all in one sentence.
      if (afterEnd_++ == 0) firstAfterEnd_ = number;
      return;
    case Stage::Header: {
      if (Lower(tokens[0]) != kHeader) {
        stage_ = Stage::Foreign;
        headerLine_ = number;
        noHeader_ = true;
        return;
      }
      headerLine_ = number;
      // Nine digits at most, so the number fits the int it is cast to below.
      const std::optional<std::uint64_t> version =
          tokens.size() == 2 ? NumberOf(tokens[1], 9) : std::optional<std::uint64_t>();
      if (!version || *version == 0) {
        // The reason is reported at once and noHeader_ stays false, so Finish does not add its
        // message about a missing header.
        stage_ = Stage::Foreign;
        read_.leftOut.push_back("Ligne " + std::to_string(number) + " : en-tête " + Quote(kHeader) +
                                " sans numéro de version lisible ; la suite du fichier est laissée de côté.");
        return;
      }
      read_.version = static_cast<int>(*version);
      // A newer version is still read as far as possible: facts known here are taken, and the
      // others are left out one by one.
      if (read_.version > kGameFileVersion) {
        read_.leftOut.push_back("Ligne " + std::to_string(number) + " : partie de la version " +
                                std::to_string(read_.version) + ", plus récente que celle que ce programme lit (" +
                                std::to_string(kGameFileVersion) + ") ; ce qu'il ne connaît pas est laissé de côté.");
      }
      stage_ = Stage::Facts;
      return;
    }
    case Stage::Facts:
      break;
  }
  const std::string keyword = Lower(tokens[0]);
  Fact(number, tokens[0], keyword, std::vector<std::string_view>(tokens.begin() + 1, tokens.end()));
}

// Takes one fact into the state. In each branch the values are checked before Again is asked, so
// an unreadable line does not claim the place of a good one that follows it.
void LinesReader::Fact(int number, std::string_view word, const std::string& keyword,
                       const std::vector<std::string_view>& values) {
  // Checks the number of values after the keyword; on a mismatch it has already reported the line,
  // so the caller only has to return.
  const auto count = [&](std::size_t n) {
    if (values.size() == n) return true;
    const std::string given = ", pas " + std::to_string(values.size());
    LeaveOut(number, Quote(keyword) + (n == 0 ? " n'attend aucune valeur" + given
                                              : " attend " + std::to_string(n) + (n > 1 ? " valeurs" : " valeur") + given));
    return false;
  };
  if (keyword == kEnd) {
    // An end line with values is left out and does not end the game: the lines after it are still
    // read as facts.
    if (count(0)) stage_ = Stage::AfterEnd;
    return;
  }
  if (keyword == kGivens) {
    if (!count(2)) return;
    const int row = RowOf(values[0]);
    if (row < 0) return LeaveOut(number, "ligne de la grille " + Quote(Shown(values[0])) + " illisible (L1 à L36)");
    const std::string_view text = values[1];
    if (text.size() != kSide) {
      return LeaveOut(number, "la ligne des données doit avoir 36 caractères, pas " + std::to_string(text.size()));
    }
    // The row is built aside and copied only once it is wholly readable and not a repeat, so a bad
    // character in the last column leaves no half-read row in the state.
    Cells rowGivens{};
    for (int c = 0; c < kSide; ++c) {
      const char ch = text[static_cast<std::size_t>(c)];
      if (ch == kNoGiven) continue;
      const std::optional<int> s = SymbolOf(ch);
      if (!s) {
        return LeaveOut(number, "caractère " + Quote(Shown(text.substr(static_cast<std::size_t>(c), 1))) +
                                    " interdit dans les données, colonne " + std::to_string(c + 1));
      }
      rowGivens[static_cast<std::size_t>(c)] = IndexSymbolChar(*s);
    }
    if (Again(number, givenRows_[static_cast<std::size_t>(row)], "les données de la ligne L" + std::to_string(row + 1))) {
      return;
    }
    for (int c = 0; c < kSide; ++c) {
      const char ch = rowGivens[static_cast<std::size_t>(c)];
      state().givens[static_cast<std::size_t>(CellAt(row, c))] = ch;
      // A row made only of dots does not set this, so a file with no actual given skips the
      // comparison in Finish.
      anyGiven_ = anyGiven_ || ch != '\0';
    }
    return;
  }
  const bool masks = keyword == kNotes || keyword == kStruck;
  const bool colours = keyword == kBackground || keyword == kSymbolColour;
  if (masks || colours) {
    // A cell's notes may be empty: "notes L5C12" alone.
    if (!(masks && values.size() == 1) && !count(2)) return;
    const int cell = puzzle::CellFromLabel(values[0]);
    if (cell < 0) return LeaveOut(number, "case " + Quote(Shown(values[0])) + " illisible (L1C1 à L36C36)");
    // A missing value becomes an empty text; only notes and strikes can reach this point without
    // one, and MaskOf reads it as no symbols.
    const std::string_view value = values.size() > 1 ? values[1] : std::string_view();
    // Each kind of fact has its own map from cell to line, so notes and a background for the same
    // cell are not taken for repeats.
    std::map<int, int>& lines = keyword == kNotes    ? notesLines_
                                : keyword == kStruck ? struckLines_
                                : keyword == kBackground ? backgroundLines_
                                                         : symbolLines_;
    const std::size_t at = static_cast<std::size_t>(cell);
    if (masks) {
      const std::optional<Mask> mask = MaskOf(value);
      if (!mask) return LeaveOut(number, "symboles " + Quote(Shown(value)) + " illisibles (0 à 9, A à Z)");
      // Indexing the map creates a 0 for a cell met for the first time, which Again takes as not
      // seen.
      if (Again(number, lines[cell], (keyword == kNotes ? "les notes de " : "les candidats barrés de ") + puzzle::CellLabel(cell))) {
        return;
      }
      (keyword == kNotes ? state().notes : state().struck)[at] = *mask;
    } else {
      const std::optional<Rgb> colour = ColourOf(value);
      if (!colour) return LeaveOut(number, "couleur " + Quote(Shown(value)) + " illisible (#RRVVBB)");
      if (Again(number, lines[cell],
                (keyword == kBackground ? "la couleur de fond de " : "la couleur du symbole de ") + puzzle::CellLabel(cell))) {
        return;
      }
      (keyword == kBackground ? state().background : state().symbol)[at] = *colour;
    }
    return;
  }
  if (keyword == kTime) {
    if (!count(1)) return;
    // Eighteen digits stay below the largest signed 64-bit value, so the cast below cannot turn
    // the time negative.
    const std::optional<std::uint64_t> ms = NumberOf(values[0], 18);
    if (!ms) return LeaveOut(number, "durée " + Quote(Shown(values[0])) + " illisible (des millisecondes)");
    if (Again(number, timeLine_, "le temps")) return;
    state().elapsedMs = static_cast<std::int64_t>(*ms);
    return;
  }
  if (keyword == kSeed) {
    if (!count(1)) return;
    // Twenty digits are needed for the largest seeds; NumberOf refuses those of that length which
    // go past 64 bits.
    const std::optional<std::uint64_t> seed = NumberOf(values[0], 20);
    if (!seed) return LeaveOut(number, "graine " + Quote(Shown(values[0])) + " illisible");
    if (Again(number, seedLine_, "la graine")) return;
    state().seed = *seed;
    return;
  }
  if (keyword == kLevel) {
    if (!count(1)) return;
    const std::optional<puzzle::Level> level = puzzle::ParseLevel(Lower(values[0]));
    if (!level) {
      return LeaveOut(number, "niveau " + Quote(Shown(values[0])) + " inconnu (facile, moyen, difficile, expert, extrême)");
    }
    if (Again(number, levelLine_, "le niveau")) return;
    // The level's own name is stored rather than the word as typed, so differences of case in the
    // file do not reach the state.
    state().level = puzzle::LevelName(*level);
    return;
  }
  LeaveOut(number, "mot " + Quote(Shown(word)) + " inconnu");
}

// Adds the summary sentences, then drops givens that contradict the grid. `cut` tells that the
// file was longer than the part read.
void LinesReader::Finish(bool cut) {
  if (noHeader_) {
    read_.leftOut.push_back("Les lignes qui suivent la grille, à partir de la ligne " + std::to_string(headerLine_) +
                            ", ne sont pas celles d'une partie (pas d'en-tête " + Quote(kHeader) +
                            ") : laissées de côté.");
  }
  if (unnamedLines_ > 0) {
    read_.leftOut.push_back("Et " + std::to_string(unnamedLines_) +
                            (unnamedLines_ > 1 ? " autres lignes laissées de côté." : " autre ligne laissée de côté."));
  }
  if (afterEnd_ > 0) {
    read_.leftOut.push_back(std::to_string(afterEnd_) + (afterEnd_ > 1 ? " lignes" : " ligne") +
                            " après " + Quote(kEnd) + ", à partir de la ligne " + std::to_string(firstAfterEnd_) +
                            ", laissées de côté.");
  }
  if (cut) {
    // Shifting right by 20 divides the byte count by 1048576, giving the size in Mio.
    read_.leftOut.push_back("Le fichier dépasse " + std::to_string(kMaxGameFileBytes >> 20) +
                            " Mio : ce qui suit est laissé de côté.");
  } else if (stage_ == Stage::Facts) {
    // Not said for a cut file, whose end line may lie in the part that was not read, nor for lines
    // that never reached the facts.
    read_.leftOut.push_back("La ligne " + Quote(kEnd) + " manque : le fichier est peut-être incomplet.");
  }

  // The givens are the puzzle the cells started from: one that the cell no
  // longer holds was changed by hand, and is not taken.
  if (!anyGiven_) return;
  std::vector<std::string> differ;
  for (int cell = 0; cell < kCellCount; ++cell) {
    char& given = state().givens[static_cast<std::size_t>(cell)];
    const char now = state().cells[static_cast<std::size_t>(cell)];
    // A cell whose symbol matches its given needs nothing. One holding another symbol, or nothing,
    // loses the given, so what remains agrees with the grid.
    if (given == '\0' || given == now) continue;
    differ.push_back(puzzle::CellLabel(cell) + " (donnée " + given + ", " +
                     (now == '\0' ? std::string("case vide") : std::string("case ") + now) + ")");
    given = '\0';
  }
  if (!differ.empty()) {
    read_.leftOut.push_back("Données qui diffèrent de la grille, laissées de côté : " + CellList(differ) + ".");
  }
}

// `name`: the file's, for the messages; empty for bytes without one.
// `more`: the bytes went on past `bytes` (which then holds kMaxGameFileBytes).
std::optional<GameFileRead> Parse(std::string_view bytes, bool more, const std::string& name, std::string& error) {
  GameFileRead read;
  gridfile::GridTextReader grid(read.state.cells);
  grid.Feed(bytes.data(), bytes.size());
  if (!grid.Done()) {
    // The size limit is an error only while the grid is unfinished; once its rows are complete, a
    // file that is too long still gives a game from the lines that fit.
    if (more) {
      error = name.empty() ? "Le texte est trop grand pour être une grille : ses 36 lignes ne sont pas finies après " +
                                 std::to_string(kMaxGameFileBytes >> 20) + " Mio."
                           : gridfile::TooLargeMessage(name);
      return std::nullopt;
    }
    grid.Finish();
  }
  if (grid.Invalid()) {
    error = name.empty() ? "Ce n'est pas une grille valide : " + gridfile::InvalidText(grid) + "."
                         : gridfile::ReaderResult(grid, name).message;
    return std::nullopt;
  }
  // Returning here skips the game lines altogether, so a grid that stops early brings no message
  // about a missing end line.
  if (grid.Lines() < kSide) return read;  // the file ended (or byte 26 ended it) within the grid

  std::string_view rest = bytes.substr(grid.Taken());
  if (more) {
    // The last line is cut: not read at all.
    const std::size_t lastEnd = rest.rfind('\n');
    // Keeps everything up to the last line break: "notes L1C1 AB", a break, then "notes L2" leaves
    // just the first line. A half line could otherwise be read as a shorter but valid fact.
    rest = lastEnd == std::string_view::npos ? std::string_view() : rest.substr(0, lastEnd + 1);
  }
  LinesReader lines(read);
  // The first line after the grid's 36 is number 37.
  int number = kSide + 1;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    // For a last line without a break `end` is npos, and substr then takes all that is left.
    lines.Line(number++, rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  lines.Finish(more);
  return read;
}

}  // namespace

// Writes lines that the reader above accepts: masks are trimmed to known symbols, a negative time
// becomes 0 and an unknown level is omitted, since each would be refused on reading.
std::string FormatGameFile(const GameState& state) {
  std::string out = gridfile::GridFileText(TextsView(state.cells));
  out.reserve(out.size() + 256 * 1024);
  AddLine(out, kHeader, std::to_string(kGameFileVersion));
  bool anyGiven = false;
  for (char ch : state.givens) anyGiven = anyGiven || IsSymbol(ch);
  // With at least one given all rows are written, those without any as 36 dots; with none, no row
  // is.
  if (anyGiven) {
    for (int row = 0; row < kSide; ++row) {
      std::string text(kSide, kNoGiven);
      for (int c = 0; c < kSide; ++c) {
        const char ch = state.givens[static_cast<std::size_t>(CellAt(row, c))];
        if (IsSymbol(ch)) text[static_cast<std::size_t>(c)] = ch;
      }
      AddLine(out, kGivens, "L" + std::to_string(row + 1), text);
    }
  }
  for (const auto& [keyword, masks] : {std::pair{kNotes, &state.notes}, std::pair{kStruck, &state.struck}}) {
    for (int cell = 0; cell < kCellCount; ++cell) {
      // Bits outside the symbols are dropped first, so a mask made only of such bits counts as
      // empty and gets no line.
      const Mask mask = (*masks)[static_cast<std::size_t>(cell)] & kFullMask;
      if (mask != 0) AddLine(out, keyword, puzzle::CellLabel(cell), SymbolsOf(mask));
    }
  }
  for (const auto& [keyword, colours] :
       {std::pair{kBackground, &state.background}, std::pair{kSymbolColour, &state.symbol}}) {
    for (int cell = 0; cell < kCellCount; ++cell) {
      const Rgb colour = (*colours)[static_cast<std::size_t>(cell)];
      // The default colour is left unwritten, so a cell without a colour line stands for it.
      if (colour != kDefaultColour) AddLine(out, keyword, puzzle::CellLabel(cell), ColourText(colour));
    }
  }
  AddLine(out, kTime, std::to_string(state.elapsedMs < 0 ? 0 : state.elapsedMs));
  if (state.seed) AddLine(out, kSeed, std::to_string(*state.seed));
  if (const std::optional<puzzle::Level> level = puzzle::ParseLevel(state.level)) {
    AddLine(out, kLevel, puzzle::LevelName(*level));
  }
  AddLine(out, kEnd);
  return out;
}

std::optional<GameFileRead> ParseGameFile(std::string_view bytes, std::string& error) {
  // The extra bytes are noted before the text is cut to the limit, since Parse could not tell a
  // cut text from one that just fits.
  const bool more = bytes.size() > kMaxGameFileBytes;
  return Parse(bytes.substr(0, kMaxGameFileBytes), more, {}, error);
}

std::optional<GameFileRead> LoadGameFile(const std::string& path, std::string& error, gridfile::FileKinds kinds) {
  std::string bytes;
  bool more = false;
  const gridfile::LoadResult result = gridfile::ReadFileBytes(path, kMaxGameFileBytes, bytes, more, kinds);
  // A read that is not complete gives no game at all, even if some bytes arrived; the message from
  // the reading is passed on.
  if (result.status != gridfile::LoadStatus::Complete) {
    error = result.message;
    return std::nullopt;
  }
  return Parse(bytes, more, path, error);
}

bool SaveGameFile(const std::string& path, const GameState& state, std::string& error,
                  const gridfile::StoreOptions& options) {
  // The whole text is built before storing starts, so StoreBytes gets the finished file in one
  // piece.
  const gridfile::StoreResult result = gridfile::StoreBytes(path, FormatGameFile(state), options);
  if (result.status == gridfile::StoreStatus::Complete) return true;
  error = result.message;
  return false;
}

bool IsGameFileName(std::string_view name) {
  constexpr std::string_view kExtension = ".sdkp";
  // The length test comes first: for a shorter name the subtraction would wrap around. Case does
  // not matter, so ".SDKP" is accepted.
  return name.size() >= kExtension.size() && Lower(name.substr(name.size() - kExtension.size())) == kExtension;
}

// Makes sure the name ends in the game extension: "jeu.sdk" becomes "jeu.sdkp", "jeu.txt" becomes
// "jeu.txt.sdkp", and "jeu.SDKP" is kept as typed.
std::string GameFileName(const std::string& chosen) {
  if (IsGameFileName(chosen)) return chosen;
  const std::size_t slash = chosen.rfind('/');
  const std::string_view name = std::string_view(chosen).substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.size() >= 4 && Lower(name.substr(name.size() - 4)) == ".sdk") {
    return chosen.substr(0, chosen.size() - 4) + ".sdkp";
  }
  return chosen + ".sdkp";
}

}  // namespace mosalix::game
