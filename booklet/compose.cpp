#include "compose.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

#include "technique.h"
#include "words.h"

namespace mosalix::booklet {

namespace {

using words::NoLevelReason;  // why a grid has no level, as its heading and its solution box say it

std::string Details(const Entry& entry) {
  const puzzle::Rating& rating = entry.rating;
  std::string text = rating.verdict == search::Verdict::One
                         ? std::string("Niveau : ") + puzzle::LevelName(rating.level)
                         : std::string("Pas de niveau : ") + NoLevelReason(rating.verdict);
  text += " · " + std::to_string(rating.givens) + words::Agreed(static_cast<std::uint64_t>(rating.givens), " donnée", " données");
  if (entry.seed) text += " · graine " + std::to_string(*entry.seed);
  // "extrême" is told apart by the score, when the grid was scored.
  if (rating.verdict == search::Verdict::One && rating.level == puzzle::Level::Extreme && rating.score > 0) {
    text += " · " + puzzle::ScoreLabel(rating.score);
  }
  return text;
}

SolutionBox SolutionOf(const Entry& entry, const std::string& label) {
  SolutionBox box;
  box.label = label;
  if (entry.rating.verdict != search::Verdict::One) {
    box.missing = std::string("Pas de solution à montrer : ") + NoLevelReason(entry.rating.verdict) + ".";
    return box;
  }
  PrintedGrid solved;
  solved.symbols = entry.rating.solution;
  // The puzzle's givens stay givens; every other cell is the solution's.
  const Cells givens = GivensOf(entry.grid);
  for (std::size_t i = 0; i < givens.size(); ++i) solved.given[i] = givens[i] != '\0';
  box.grid = solved;
  return box;
}

// The code points of `text`, a byte that is not part of valid UTF-8 as U+FFFD.
std::vector<char32_t> Decode(const std::string& text) {
  std::vector<char32_t> codes;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies beyond U+10FFFF are no text.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    codes.push_back(valid ? code : U'\uFFFD');
    i += valid ? static_cast<std::size_t>(length) : 1;
  }
  return codes;
}

void Encode(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A control character (C0, DEL, C1) or a line or paragraph separator: what
// would break the heading's line or drive the painting (U+009C separates
// alternative texts for Qt's eliding).
bool BreaksTheLine(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

// The marks that open a stretch of reordered text (embeddings, overrides,
// isolates) and those that close one.
bool OpensBidi(char32_t code) { return (code >= 0x202A && code <= 0x202E && code != 0x202C) || (code >= 0x2066 && code <= 0x2068); }
bool ClosesBidi(char32_t code) { return code == 0x202C || code == 0x2069; }
bool Closes(char32_t opener, char32_t closer) { return closer == (opener >= 0x2066 ? U'\u2069' : U'\u202C'); }

}  // namespace

std::string CleanTitle(const std::string& title) {
  std::vector<char32_t> codes = Decode(title);
  for (char32_t& code : codes) {
    if (BreaksTheLine(code)) code = U' ';
  }
  if (codes.size() > kMaxTitleLength) {
    codes.resize(kMaxTitleLength - 1);
    codes.push_back(U'\u2026');
  }
  // A mark that reorders text stays only with its closing mark, properly
  // nested: an unbalanced one would reorder the rest of the heading.
  std::vector<bool> kept(codes.size(), true);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (OpensBidi(codes[i])) {
      open.push_back(i);
    } else if (ClosesBidi(codes[i])) {
      if (!open.empty() && Closes(codes[open.back()], codes[i])) {
        open.pop_back();
      } else {
        kept[i] = false;
      }
    }
  }
  for (const std::size_t i : open) kept[i] = false;
  std::string out;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (kept[i]) Encode(codes[i], out);
  }
  return out;
}

std::optional<Paper> ParsePaper(const std::string& name) {
  std::string lower;
  for (const char ch : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  if (lower == "a4") return Paper::A4;
  if (lower == "letter") return Paper::Letter;
  return std::nullopt;
}

Cells GivensOf(const PrintedGrid& grid) {
  Cells givens{};
  for (std::size_t i = 0; i < givens.size(); ++i) givens[i] = grid.given[i] ? grid.symbols[i] : '\0';
  return givens;
}

PrintedGrid AllGivens(const Cells& cells) {
  PrintedGrid grid;
  grid.symbols = cells;
  for (std::size_t i = 0; i < cells.size(); ++i) grid.given[i] = cells[i] != '\0';
  return grid;
}

void SortByScore(std::vector<Entry>& entries) {
  // The rank: 0 scored, 1 proper without a score, 2 no level.
  const auto rank = [](const Entry& entry) {
    if (entry.rating.verdict != puzzle::Verdict::One) return 2;
    return entry.rating.score > 0 ? 0 : 1;
  };
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    return ra == 0 && a.rating.score < b.rating.score;
  });
}

Booklet Compose(const std::vector<Entry>& entries, const std::string& title, Paper paper, bool solutions) {
  Booklet booklet;
  booklet.title = CleanTitle(title);
  booklet.paper = paper;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string number = std::to_string(i + 1);
    booklet.puzzles.push_back({entries[i].grid, "Grille " + number, Details(entries[i])});
    if (!solutions) continue;
    if (i % kSolutionsPerPage == 0) booklet.solutionPages.emplace_back();
    SolutionPage& page = booklet.solutionPages.back();
    page.boxes.push_back(SolutionOf(entries[i], "Grille " + number));
    // "Grille 5" alone, or "Grilles 5 à 8" once a second box joins.
    const std::size_t first = i + 1 - page.boxes.size() + 1;
    page.details = page.boxes.size() == 1 ? "Grille " + number
                                          : "Grilles " + std::to_string(first) + " à " + number;
  }
  return booklet;
}

}  // namespace mosalix::booklet
