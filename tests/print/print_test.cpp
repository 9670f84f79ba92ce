// The printed pages as a person gets them: the PDF read back with Poppler's
// tools (pdfinfo, pdffonts, pdftotext, pdftoppm), which know nothing of how
// the pages were made.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "compose.h"
#include "gridfile.h"
#include "pages.h"
#include "pdf.h"
#include "process.h"

namespace mosalix::print {
namespace {

namespace fs = std::filesystem;
using booklet::Booklet;
using booklet::Cells;
using booklet::Entry;
using booklet::Paper;

constexpr double kMmPerPoint = 25.4 / 72;

Cells Load(const std::string& path) {
  gridfile::GridTexts texts{};
  EXPECT_EQ(gridfile::ReadGridFile(path, texts).status, gridfile::LoadStatus::Complete) << path;
  return texts;
}

std::string Shared(const std::string& name) { return std::string(MOSALIX_TEST_GRID_DIR) + "/" + name; }
std::string Puzzle(const std::string& name) { return std::string(PUZZLE_TEST_GRIDS) + "/" + name; }

Entry EntryOf(const booklet::PrintedGrid& grid, std::optional<std::uint64_t> seed = std::nullopt) {
  Entry entry;
  entry.grid = grid;
  entry.rating = puzzle::Rate(booklet::GivensOf(grid));
  entry.seed = seed;
  return entry;
}

// A word of pdftotext -bbox: its text and its box in millimetres from the
// paper's top-left corner.
struct Word {
  std::string text;
  double left, top, right, bottom;
  double x() const { return (left + right) / 2; }
  double y() const { return (top + bottom) / 2; }
};

class PrintTest : public proctest::ScratchFolderTest {
 protected:
  fs::path Write(const Booklet& booklet, const std::string& name = "book.pdf") {
    std::string pdf;
    EXPECT_TRUE(PdfBytes(booklet, pdf));
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << pdf;
    return path;
  }

  std::string Tool(const std::string& program, const std::vector<std::string>& args) {
    const proctest::Outcome outcome = proctest::Run(program, args, dir_);
    EXPECT_EQ(outcome.exit, 0) << program << ": " << outcome.err;
    return outcome.out;
  }

  // pdfinfo's "Name: value" lines.
  std::map<std::string, std::string> Info(const fs::path& pdf) {
    std::map<std::string, std::string> info;
    std::istringstream lines(Tool("pdfinfo", {pdf.string()}));
    std::string line;
    while (std::getline(lines, line)) {
      const std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::size_t value = line.find_first_not_of(' ', colon + 1);
      info[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return info;
  }

  // The page's text, every run of spaces and line ends as one space (a
  // sentence may wrap).
  std::string Text(const fs::path& pdf, int page) {
    const std::string text = Tool("pdftotext", {"-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), "-"});
    return std::regex_replace(text, std::regex("[ \\n\\f]+"), " ");
  }

  std::vector<Word> Words(const fs::path& pdf, int page) {
    const std::string html =
        Tool("pdftotext", {"-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), "-"});
    static const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Word> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      words.push_back({m[5].str(), std::stod(m[1].str()) * kMmPerPoint, std::stod(m[2].str()) * kMmPerPoint,
                       std::stod(m[3].str()) * kMmPerPoint, std::stod(m[4].str()) * kMmPerPoint});
    }
    return words;
  }

  // Page `page` as pdftoppm renders it at `dpi`.
  QImage Render(const fs::path& pdf, int page, int dpi) {
    const fs::path prefix = dir_ / ("page" + std::to_string(page));
    Tool("pdftoppm", {"-r", std::to_string(dpi), "-f", std::to_string(page), "-l", std::to_string(page), "-png",
                      "-singlefile", pdf.string(), prefix.string()});
    QImage image(QString::fromStdString(prefix.string() + ".png"));
    EXPECT_FALSE(image.isNull());
    return image.convertToFormat(QImage::Format_RGB32);
  }
};

// The cell (1..1296) of the grid in `grid` (mm) under the point (x, y), or 0 outside.
int CellAt(const QRectF& grid, double x, double y) {
  const QPointF first = CellCentre(grid, 1);
  const double cell = CellCentre(grid, 2).x() - first.x();
  const int column = static_cast<int>(std::floor((x - first.x()) / cell + 0.5));
  const int row = static_cast<int>(std::floor((y - first.y()) / cell + 0.5));
  if (row < 0 || row >= kSide || column < 0 || column >= kSide) return 0;
  return CellNumber(row, column);
}

// Every symbol of `grid` stands alone in its own cell of the square `area`,
// and nothing else is printed inside the square.
void ExpectSymbolsInTheirCells(const std::vector<Word>& words, const QRectF& area, const booklet::PrintedGrid& grid) {
  Cells found{};
  int inside = 0;
  for (const Word& word : words) {
    if (!area.contains(word.x(), word.y())) continue;
    ++inside;
    const int n = CellAt(area, word.x(), word.y());
    ASSERT_NE(n, 0) << word.text << " at " << word.x() << ", " << word.y();
    ASSERT_EQ(word.text.size(), 1u) << "\"" << word.text << "\" in cell " << n;
    EXPECT_EQ(found[n - 1], '\0') << "two symbols in cell " << n;
    found[n - 1] = word.text[0];
    // Centred: the glyph's box lies around the cell's centre.
    const QPointF centre = CellCentre(area, n);
    EXPECT_LT(word.left, centre.x());
    EXPECT_GT(word.right, centre.x());
  }
  EXPECT_EQ(found, grid.symbols);
  int symbols = 0;
  for (const char ch : grid.symbols) symbols += ch != '\0';
  EXPECT_EQ(inside, symbols);
}

// A grid with givens and typed symbols: the givens of singles-685.sdk and,
// in every seventh empty cell, the symbol its solution has there.
booklet::PrintedGrid MixedGrid() {
  const Cells givens = Load(Shared("singles-685.sdk"));
  const Cells solution = Load(Shared("singles-685.solution.sdk"));
  booklet::PrintedGrid grid = booklet::AllGivens(givens);
  for (std::size_t i = 0, empty = 0; i < givens.size(); ++i) {
    if (givens[i] == '\0' && empty++ % 7 == 0) grid.symbols[i] = solution[i];
  }
  return grid;
}

TEST(PrintLayout, TheGridIsAsLargeAsThePaperAllowsAndNothingIsCutOff) {
  // The booklet's two papers, and what a printer may have instead: A4 turned
  // to landscape, A5.
  const QSizeF papers[] = {PaperSize(Paper::A4), PaperSize(Paper::Letter), QSizeF(297, 210), QSizeF(148, 210)};
  for (const QSizeF& size : papers) {
    const QRectF printable(kMargin, kMargin, size.width() - 2 * kMargin, size.height() - 2 * kMargin);
    const PuzzlePageLayout page = LayOutPuzzlePage(size);
    EXPECT_DOUBLE_EQ(page.grid.width(), page.grid.height());
    for (const QRectF& part : {page.heading, page.grid, page.footer}) EXPECT_TRUE(printable.contains(part));
    EXPECT_LE(page.heading.bottom(), page.grid.top());
    EXPECT_LE(page.grid.bottom(), page.footer.top());
    // As large as it fits: it takes the whole width, or all the height
    // between the heading and the footer.
    EXPECT_TRUE(std::abs(page.grid.width() - printable.width()) < 1e-9 ||
                page.footer.top() - page.grid.bottom() < 5) << size.width() << " x " << size.height();

    const SolutionPageLayout solutions = LayOutSolutionPage(size);
    ASSERT_EQ(solutions.grids.size(), static_cast<std::size_t>(booklet::kSolutionsPerPage));
    for (std::size_t i = 0; i < solutions.grids.size(); ++i) {
      const QRectF& grid = solutions.grids[i];
      EXPECT_TRUE(printable.contains(grid));
      EXPECT_DOUBLE_EQ(grid.width(), grid.height());
      EXPECT_LE(solutions.captions[i].bottom(), grid.top());
      EXPECT_GE(solutions.captions[i].top(), solutions.heading.bottom());
      EXPECT_LE(grid.bottom(), solutions.footer.top());
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(grid.intersects(solutions.grids[j])) << i << " " << j;
    }
  }
  // On the booklet's papers the grid spans the width, and two solutions do.
  for (const Paper paper : {Paper::A4, Paper::Letter}) {
    const QSizeF size = PaperSize(paper);
    EXPECT_DOUBLE_EQ(LayOutPuzzlePage(size).grid.width(), size.width() - 2 * kMargin);
    EXPECT_GT(LayOutSolutionPage(size).grids[0].width(), 0.45 * (size.width() - 2 * kMargin));
  }
  EXPECT_DOUBLE_EQ(LayOutPuzzlePage(PaperSize(Paper::A4)).grid.width(), 186);
}

// Five grids: a proper one (twice), one with several solutions, one whose
// givens conflict, one with no given.
std::vector<Entry> FiveEntries() {
  Cells conflicting = Load(Puzzle("moyen-1.sdk"));
  Cells empty{};
  std::size_t first = 0;
  while (conflicting[first] == '\0') ++first;
  for (std::size_t i = first + 1; i < static_cast<std::size_t>(kSide); ++i) {
    if (conflicting[i] == '\0') {
      conflicting[i] = conflicting[first];  // the same symbol twice in row 1
      break;
    }
  }
  return {EntryOf(booklet::AllGivens(Load(Puzzle("moyen-1.sdk"))), 42),
          EntryOf(booklet::AllGivens(Load(Shared("stalls.sdk")))),
          EntryOf(booklet::AllGivens(conflicting)), EntryOf(booklet::AllGivens(empty)),
          EntryOf(MixedGrid())};
}

TEST_F(PrintTest, OnePagePerPuzzleThenTheSolutionsOnTheirPaper) {
  const std::vector<Entry> entries = FiveEntries();
  const fs::path a4 = Write(booklet::Compose(entries, "Été : cinq grilles", Paper::A4, true), "a4.pdf");
  std::map<std::string, std::string> info = Info(a4);
  EXPECT_EQ(info["Pages"], "7");  // 5 puzzles, then 4 + 1 solutions
  EXPECT_EQ(info["Page size"], "595 x 842 pts (A4)");
  EXPECT_EQ(info["Title"], "Été : cinq grilles");
  EXPECT_EQ(info["Creator"], "Mosalix");

  const fs::path letter = Write(booklet::Compose(entries, booklet::kDefaultTitle, Paper::Letter, false), "letter.pdf");
  info = Info(letter);
  EXPECT_EQ(info["Pages"], "5");
  EXPECT_EQ(info["Page size"], "612 x 792 pts (letter)");

  // The fonts travel with the file: a printer or another machine shows the
  // same glyphs. The symbols' is the one with a dotted zero.
  const std::string fonts = Tool("pdffonts", {a4.string()});
  EXPECT_NE(fonts.find("DejaVuSansMono-Bold "), std::string::npos) << fonts;
  std::istringstream lines(fonts);
  std::string line;
  int listed = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("DejaVu", 0) != 0) continue;
    ++listed;
    EXPECT_NE(line.find(" yes "), std::string::npos) << "not embedded: " << line;
  }
  EXPECT_GE(listed, 3);
}

TEST_F(PrintTest, HeadingsTellTheLevelOrTheVerdictAndThePage) {
  const fs::path pdf = Write(booklet::Compose(FiveEntries(), "Mon recueil", Paper::A4, true));
  struct Expected {
    int page;
    std::vector<std::string> lines;
  };
  const Expected pages[] = {
      {1, {"Mon recueil", "Grille 1", "Niveau : moyen · ", " données · graine 42", "page 1 sur 7"}},
      {2, {"Grille 2", "Pas de niveau : plusieurs solutions", "page 2 sur 7"}},
      {3, {"Grille 3", "Pas de niveau : des données se contredisent"}},
      {4, {"Grille 4", "Pas de niveau : plusieurs solutions · 0 donnée"}},
      {5, {"Grille 5", "Niveau : facile · 611 données"}},
      {6, {"Mon recueil", "Solutions", "Grilles 1 à 4", "Pas de solution à montrer : plusieurs solutions.",
           "Pas de solution à montrer : des données se contredisent.", "page 6 sur 7"}},
      {7, {"Solutions", "Grille 5", "page 7 sur 7"}},
  };
  for (const Expected& expected : pages) {
    const std::string text = Text(pdf, expected.page);
    for (const std::string& line : expected.lines) {
      EXPECT_NE(text.find(line), std::string::npos) << "page " << expected.page << " lacks \"" << line << "\"\n" << text;
    }
  }
  // A booklet of one page has no page number.
  const fs::path single = Write(booklet::Compose({FiveEntries()[0]}, "Une", Paper::A4, false), "one.pdf");
  EXPECT_EQ(Text(single, 1).find("page 1"), std::string::npos);
}

TEST_F(PrintTest, EverySymbolInItsCellOnBothPapers) {
  const booklet::PrintedGrid grid = MixedGrid();
  for (const Paper paper : {Paper::A4, Paper::Letter}) {
    const Booklet booklet = booklet::Compose({EntryOf(grid)}, "T", paper, true);
    const fs::path pdf = Write(booklet);
    ExpectSymbolsInTheirCells(Words(pdf, 1), LayOutPuzzlePage(PaperSize(paper)).grid, grid);
    // The solution, in the first box of the solution page.
    const SolutionPageLayout solutions = LayOutSolutionPage(PaperSize(paper));
    const booklet::PrintedGrid& solved = *booklet.solutionPages.at(0).boxes.at(0).grid;
    EXPECT_EQ(solved.symbols, Load(Shared("singles-685.solution.sdk")));
    ExpectSymbolsInTheirCells(Words(pdf, 2), solutions.grids[0], solved);
  }
}

TEST_F(PrintTest, TheTextReadsRowByRow) {
  const booklet::PrintedGrid grid = booklet::AllGivens(Load(Shared("singles-685.solution.sdk")));
  const fs::path pdf = Write(booklet::Compose({EntryOf(grid)}, "T", Paper::A4, false));
  // A full grid read as text: its 36 rows in order, each its 36 symbols.
  std::string rows;
  std::istringstream lines(Tool("pdftotext", {pdf.string(), "-"}));
  std::string line;
  while (std::getline(lines, line)) {
    line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
    if (line.size() == static_cast<std::size_t>(kSide)) rows += line;
  }
  EXPECT_EQ(rows, std::string(grid.symbols.begin(), grid.symbols.end()));
}

// The lightness of the darkest pixel within `reach` pixels of (x, y).
int Darkest(const QImage& image, double x, double y, int reach = 1) {
  int darkest = 255;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      darkest = std::min(darkest, qGray(image.pixel(static_cast<int>(x) + dx, static_cast<int>(y) + dy)));
    }
  }
  return darkest;
}

TEST_F(PrintTest, LinesWhereTheyBelongAndGivensToldFromTypedSymbols) {
  const booklet::PrintedGrid grid = MixedGrid();
  for (const Paper paper : {Paper::A4, Paper::Letter}) {
    const fs::path pdf = Write(booklet::Compose({EntryOf(grid)}, "T", paper, false));
    constexpr int kDpi = 150;
    const QImage image = Render(pdf, 1, kDpi);
    const double px = kDpi / 25.4;  // pixels per millimetre
    const QSizeF size = PaperSize(paper);
    ASSERT_NEAR(image.width(), size.width() * px, 1);

    const QRectF area = LayOutPuzzlePage(size).grid;
    const QPointF first = CellCentre(area, 1);
    const double cell = CellCentre(area, 2).x() - first.x();
    // Line k runs between rows (or columns) k - 1 and k; sampled halfway along
    // every cell it borders.
    for (int k = 0; k <= kSide; ++k) {
      const double x = first.x() + (k - 0.5) * cell, y = first.y() + (k - 0.5) * cell;
      const bool thick = k % kBoxSide == 0;
      for (int i = 0; i < kSide; i += 5) {
        const int vertical = Darkest(image, x * px, (first.y() + i * cell) * px);
        const int horizontal = Darkest(image, (first.x() + i * cell) * px, y * px);
        for (const int lightness : {vertical, horizontal}) {
          if (thick) {
            EXPECT_LT(lightness, 60) << "box line " << k << " at cell " << i;
          } else {
            EXPECT_LT(lightness, 215) << "cell line " << k << " at cell " << i;
            EXPECT_GT(lightness, 60) << "cell line " << k << " as dark as a box line";
          }
        }
      }
    }
    // In each cell, between its top line and the symbol, there is paper; at
    // its centre, the symbol's ink: black for a given, blue for a typed symbol.
    for (int n = 1; n <= kCellCount; ++n) {
      const QPointF centre = CellCentre(area, n);
      EXPECT_GT(Darkest(image, centre.x() * px, (centre.y() - 0.38 * cell) * px, 0), 240) << "cell " << n;
      const char symbol = grid.symbols[n - 1];
      int black = 0, blue = 0;
      for (double dy = -0.25; dy <= 0.25; dy += 0.05) {
        for (double dx = -0.2; dx <= 0.2; dx += 0.05) {
          const QRgb rgb = image.pixel(static_cast<int>((centre.x() + dx * cell) * px),
                                       static_cast<int>((centre.y() + dy * cell) * px));
          black += qRed(rgb) < 90 && qGreen(rgb) < 90 && qBlue(rgb) < 90;
          blue += qBlue(rgb) > qRed(rgb) + 60 && qBlue(rgb) > 120;
        }
      }
      if (symbol == '\0') {
        EXPECT_EQ(black + blue, 0) << "ink in empty cell " << n;
      } else if (grid.given[n - 1]) {
        EXPECT_GT(black, 0) << "given " << symbol << " in cell " << n;
        EXPECT_EQ(blue, 0) << "given " << symbol << " in cell " << n;
      } else {
        EXPECT_GT(blue, 0) << "typed " << symbol << " in cell " << n;
        EXPECT_EQ(black, 0) << "typed " << symbol << " in cell " << n;
      }
    }
    // Nothing within a millimetre of the margins' outer part: nothing is cut off.
    const int band = static_cast<int>((kMargin - 1) * px);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (x >= band && x < image.width() - band && y >= band && y < image.height() - band) continue;
        inked += qGray(image.pixel(x, y)) < 250;
      }
    }
    EXPECT_EQ(inked, 0) << (paper == Paper::A4 ? "A4" : "Letter");
  }
}

TEST_F(PrintTest, ALongTitleGivesWayToTheLabel) {
  const std::string title(40, 'W');
  const std::string longTitle = title + " " + title + " " + title;
  const fs::path pdf = Write(booklet::Compose({FiveEntries()[0]}, longTitle, Paper::A4, false));
  const std::vector<Word> words = Words(pdf, 1);
  double titleRight = 0, labelLeft = 1e9;
  for (const Word& word : words) {
    if (word.top > kMargin + 8) continue;  // the first heading line only
    if (word.text == "Grille" || word.text == "1") {
      labelLeft = std::min(labelLeft, word.left);
    } else {
      titleRight = std::max(titleRight, word.right);
      EXPECT_GT(word.left, kMargin - 0.5);
    }
  }
  EXPECT_LT(titleRight, labelLeft);
  EXPECT_LE(labelLeft, PaperSize(Paper::A4).width() - kMargin);
  EXPECT_NE(Text(pdf, 1).find("…"), std::string::npos);
}

// Titles as a hostile command line types them: a C1 control (U+009C, which
// Qt's eliding takes for a separator of alternative texts) must not cut the
// rest of the heading, and a title of 125,000 characters is cut to one line
// ending in "…", not painted over itself.
TEST_F(PrintTest, HostileTitlesStayOneWholeLine) {
  struct Case {
    const char* name;
    std::string title;
    std::string shows;  // in the heading
  };
  const Case cases[] = {
      {"string_terminator", "Avant\u009Caprès tout", "Avant après tout Grille 1"},
      {"huge_without_a_break", std::string(130000, 'W'), "WWWW"},
      {"huge_in_words", [] {
         std::string words;
         for (int i = 0; i < 26000; ++i) words += "Mots ";
         return words;
       }(), "Mots Mots"},
  };
  for (const Case& c : cases) {
    const fs::path pdf = Write(booklet::Compose({FiveEntries()[0]}, c.title, Paper::A4, false));
    EXPECT_NE(Text(pdf, 1).find(c.shows), std::string::npos) << c.name << ": " << Text(pdf, 1).substr(0, 300);
    // Every word of the title's line on the label's line: nothing painted over it.
    const std::vector<Word> words = Words(pdf, 1);
    const auto label = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Grille"; });
    ASSERT_NE(label, words.end()) << c.name;
    int titleWords = 0;
    for (const Word& word : words) {
      if (word.top > kMargin + 8) continue;
      ++titleWords;
      EXPECT_NEAR(word.top, label->top, 0.5) << c.name << ": " << word.text.substr(0, 20);
    }
    EXPECT_GT(titleWords, 2) << c.name;
  }
}

}  // namespace
}  // namespace mosalix::print

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
