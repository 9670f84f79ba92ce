/*
 * Turns a grid into text and pasted text back into a grid. The parser first cuts the text into
 * lines, whose number chooses the layout, then has each line read straight into its stretch of the
 * cell array. The first fault stops the reading and fills the error, and the cells read so far are
 * dropped. What the writer produces, dots included, the parser takes back.
 */
#include "grid_text.h"

#include <vector>

#include "symbols.h"

namespace mosalix::game {

std::string GridText(const Cells& cells) {
  std::string text;
  text.reserve(kCellCount + kSide);
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const char ch = cells[CellAt(row, column)];
      text += ch == '\0' ? '.' : ch;
    }
    text += '\n';
  }
  return text;
}

namespace {

// The character that starts at byte `at` of `line`, whole (a UTF-8 sequence).
std::string CharacterAt(std::string_view line, std::size_t at) {
  // Continuation bytes have the form 10xxxxxx; taking them along keeps an accented letter whole in
  // the error message and counts it as one column.
  std::size_t end = at + 1;
  while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
  return std::string(line.substr(at, end - at));
}

std::string Named(const std::string& character) {
  if (character == "\t") return "une tabulation";
  if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x20) return "un caractère de contrôle";
  return "« " + character + " »";
}

// Reads `line` into `width` cells from `cells[first]` on; false and `error` at
// the first character that is no cell, or when the line is too short or long.
bool ReadLine(std::string_view line, int lineNumber, int width, char* cells, std::string& error) {
  // `column` counts characters while `at` counts bytes, so the column reported is the one a person
  // sees.
  int column = 0;
  for (std::size_t at = 0; at < line.size(); ++column) {
    const std::string character = CharacterAt(line, at);
    at += character.size();
    // Tested before anything is stored, so a long line never writes past its `width` cells; with a
    // width of 36, the 37th character is refused whatever it is.
    if (column >= width) {
      error = "Ligne " + std::to_string(lineNumber) + ", colonne " + std::to_string(column + 1) +
              " : la ligne est trop longue, une grille en a " + std::to_string(width) + ".";
      return false;
    }
    char ch = character.size() == 1 ? character[0] : '?';
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (character.size() == 1 && (ch == ' ' || ch == '.' || ch == '-')) {
      cells[column] = '\0';
    } else if (character.size() == 1 && IsSymbol(ch)) {
      cells[column] = ch;
    } else {
      error = "Ligne " + std::to_string(lineNumber) + ", colonne " + std::to_string(column + 1) + " : " +
              Named(character) +
              " n'est ni un symbole (0 à 9, A à Z) ni une case vide (espace, point ou tiret).";
      return false;
    }
  }
  // `column` is now the number of characters read: after 35 of 36, the message names column 36,
  // the first one missing.
  if (column < width) {
    error = "Ligne " + std::to_string(lineNumber) + ", colonne " + std::to_string(column + 1) +
            " : la ligne s'arrête là, une grille en a " + std::to_string(width) + ".";
    return false;
  }
  return true;
}

}  // namespace

std::optional<Cells> ParseGridText(std::string_view text, std::string& error) {
  // A UTF-8 byte order mark would otherwise be read as the first cell's character and refused.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // The last line has no line end. Going on would remove npos + 1 bytes, which wraps to 0, and
    // the loop would never finish.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  Cells cells{};
  // A single line is always measured against 1296 cells, so one row of 36 pasted alone is reported
  // as stopping at column 37.
  if (lines.size() == 1) {
    if (!ReadLine(lines[0], 1, kCellCount, cells.data(), error)) return std::nullopt;
    return cells;
  }
  if (lines.size() != static_cast<std::size_t>(kSide)) {
    if (lines.empty()) {
      error = "Le texte collé est vide : une grille a 36 lignes de 36 caractères, ou une ligne de 1296.";
    } else {
      error = "Le texte collé a " + std::to_string(lines.size()) +
              " lignes : une grille en a 36 de 36 caractères, ou une seule de 1296.";
      if (lines.size() > static_cast<std::size_t>(kSide)) error += " La ligne 37 est de trop.";
    }
    return std::nullopt;
  }
  for (int row = 0; row < kSide; ++row)
    if (!ReadLine(lines[row], row + 1, kSide, cells.data() + CellAt(row, 0), error)) return std::nullopt;
  return cells;
}

}  // namespace mosalix::game
