// sdk36 pdf and sdk36 generate --pdf as processes, their PDF read back with
// Poppler's tools: pages, paper, headings, symbols in order; refusals in one
// French line; no display needed; Qt loaded by "pdf" alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;
using proctest::Outcome;

const fs::path kGrids = MOSALIX_TEST_GRID_DIR;
const fs::path kPuzzles = PUZZLE_TEST_GRIDS;

// No display of any kind, and a platform that would fail were it used: the
// PDF is written on Qt's offscreen platform whatever the environment says.
const std::vector<std::string> kNoDisplay = [] {
  std::vector<std::string> env = proctest::EnvironmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
  env.push_back("QT_QPA_PLATFORM=xcb");
  return env;
}();

class Sdk36PdfTest : public proctest::ScratchFolderTest {
 protected:
  Outcome Sdk36(const std::vector<std::string>& args, int interruptAfterMs = -1) {
    return proctest::Run(SDK36_PATH, args, dir_, interruptAfterMs, &kNoDisplay);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string Tool(const std::string& program, const std::vector<std::string>& args) {
    const fs::path scratch = dir_ / "tool";
    fs::create_directories(scratch);
    const Outcome outcome = proctest::Run(program, args, scratch);
    EXPECT_EQ(outcome.exit, 0) << program << ": " << outcome.err;
    return outcome.out;
  }
  std::string Info(const std::string& pdf, const std::string& field) {
    std::istringstream lines(Tool("pdfinfo", {pdf}));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind(field + ":", 0) == 0) return line.substr(line.find_first_not_of(' ', field.size() + 1));
    }
    return {};
  }
  // The text of one page, every run of white space as one space.
  std::string Text(const std::string& pdf, int page) {
    const std::string text =
        Tool("pdftotext", {"-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
    return std::regex_replace(text, std::regex("\\s+"), " ");
  }
  // The words of a page that are one symbol, line after line from the top,
  // left to right within a line, placed by their boxes as pdftotext finds
  // them: its plain reading order wanders between columns on sparse grids.
  std::string PageSymbols(const std::string& pdf, int page) {
    const std::string boxes =
        Tool("pdftotext", {"-bbox", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
    struct Word {
      double x, y;
      char symbol;
    };
    std::vector<Word> words;
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([0-9A-Z])</word>)re");
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it) {
      words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3].str()[0]});
    }
    // One line: tops within 2 points (bold and regular glyphs may differ by a hair).
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.y < b.y; });
    double lineTop = -100;
    for (Word& w : words) {
      if (w.y - lineTop > 2) lineTop = w.y;
      w.y = lineTop;
    }
    std::stable_sort(words.begin(), words.end(),
                     [](const Word& a, const Word& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    std::string symbols;
    for (const Word& w : words) symbols += w.symbol;
    return symbols;
  }
};

// The symbols of a grid file, row after row ('\0' dropped: empty cells).
std::string Symbols(const fs::path& grid) {
  std::ifstream in(grid);
  std::string symbols;
  for (std::string line; std::getline(in, line);) {
    for (const char ch : line) {
      if (ch != ' ' && ch != '\r') symbols += ch;
    }
  }
  return symbols;
}

TEST_F(Sdk36PdfTest, OnePagePerGridThenTheSolutions) {
  const std::vector<std::string> grids{(kPuzzles / "moyen-1.sdk").string(), (kPuzzles / "difficile-1.sdk").string(),
                                       (kGrids / "stalls.sdk").string(), (kGrids / "singles-685.sdk").string(),
                                       (kPuzzles / "extreme-1.sdk").string()};
  std::vector<std::string> args{"pdf"};
  args.insert(args.end(), grids.begin(), grids.end());
  args.insert(args.end(), {"--solutions", "--title", "Lot d'été", "-o", Path("livret.pdf")});
  const Outcome o = Sdk36(args);
  ASSERT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");  // nothing from Qt either
  EXPECT_EQ(Info(Path("livret.pdf"), "Pages"), "7");  // 5 grids, then 4 + 1 solutions
  EXPECT_EQ(Info(Path("livret.pdf"), "Page size"), "595 x 842 pts (A4)");
  EXPECT_EQ(Info(Path("livret.pdf"), "Title"), "Lot d'été");
  const std::string expected[] = {"Lot d'été Grille 1 Niveau : moyen ·", "Grille 2 Niveau : difficile ·",
                                  "Grille 3 Pas de niveau : plusieurs solutions · 696 données",
                                  "Grille 4 Niveau : facile · 611 données", "Grille 5 Niveau : extrême ·"};
  for (int page = 1; page <= 5; ++page) {
    const std::string text = Text(Path("livret.pdf"), page);
    EXPECT_NE(text.find(expected[page - 1]), std::string::npos) << "page " << page << ": " << text;
    EXPECT_NE(text.find("page " + std::to_string(page) + " sur 7"), std::string::npos) << text;
    EXPECT_EQ(text.find("graine"), std::string::npos) << "a grid file does not know its seed";
  }
  const std::string solutions = Text(Path("livret.pdf"), 6);
  EXPECT_NE(solutions.find("Solutions Grilles 1 à 4"), std::string::npos) << solutions;
  EXPECT_NE(solutions.find("Pas de solution à montrer : plusieurs solutions."), std::string::npos) << solutions;
  EXPECT_NE(Text(Path("livret.pdf"), 7).find("Solutions Grille 5"), std::string::npos);

  // Letter, no solutions, the default title.
  const Outcome letter = Sdk36({"pdf", grids[0], grids[1], "--paper", "Letter", "-o", Path("letter.pdf")});
  ASSERT_EQ(letter.exit, 0) << letter.err;
  EXPECT_EQ(Info(Path("letter.pdf"), "Pages"), "2");
  EXPECT_EQ(Info(Path("letter.pdf"), "Page size"), "612 x 792 pts (letter)");
  EXPECT_EQ(Text(Path("letter.pdf"), 1).rfind("Sudoku 36 × 36 Grille 1 ", 0), 0u) << Text(Path("letter.pdf"), 1);
}

// The page read as text gives the grid's symbols, row after row; a whole
// grid, so that every cell is read.
TEST_F(Sdk36PdfTest, TheSymbolsReadRowByRow) {
  const fs::path grid = kGrids / "singles-685.solution.sdk";
  const Outcome o = Sdk36({"pdf", grid.string(), "-o", Path("full.pdf")});
  ASSERT_EQ(o.exit, 0) << o.err;
  const std::string symbols = Symbols(grid);
  ASSERT_EQ(symbols.size(), 1296u);
  const std::string page = PageSymbols(Path("full.pdf"), 1);
  EXPECT_NE(page.find(symbols), std::string::npos) << page;
}

// Without -o the PDF goes to standard output, unless that is a terminal.
TEST_F(Sdk36PdfTest, WithoutAFileTheBookletGoesToStandardOutput) {
  const Outcome o = Sdk36({"pdf", (kGrids / "small-10.sdk").string()});
  ASSERT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out.rfind("%PDF-", 0), 0u);
  std::ofstream(Path("out.pdf"), std::ios::binary) << o.out;
  EXPECT_EQ(Info(Path("out.pdf"), "Pages"), "1");
  // A single page has no page number.
  EXPECT_EQ(Text(Path("out.pdf"), 1).find("page 1"), std::string::npos);
}

TEST_F(Sdk36PdfTest, BadInputIsOneFrenchLineAndNothingWritten) {
  const std::string grid = (kGrids / "small-10.sdk").string();
  std::ofstream(Path("bad.sdk")) << "0123?\n";
  fs::copy_file(grid, Path("mine.sdk"));
  const std::string book = Path("book.pdf");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"pdf", "-o", book}, "La commande « pdf » attend le nom d'un fichier de grille."},
      {{"pdf", grid, "", "-o", book}, "Un nom de fichier de grille est vide."},
      {{"pdf", grid, "--paper", "a5", "-o", book}, "Format de papier inconnu « a5 » : a4 ou letter sont possibles."},
      {{"pdf", grid, Path("missing.sdk"), "-o", book},
       "Impossible d'ouvrir le fichier « " + Path("missing.sdk") + " » : fichier ou dossier introuvable."},
      {{"pdf", grid, Path("bad.sdk"), "-o", book}, "Le fichier « " + Path("bad.sdk") + " » n'est pas une grille"},
      {{"pdf", grid, Path("mine.sdk"), "-o", Path("mine.sdk")},
       "Le livret remplacerait la grille « " + Path("mine.sdk") + " »."},
      {{"pdf", grid, "-o", book, "--timeout", "0"}, "L'option « --timeout » attend un nombre de secondes positif"},
      {{"pdf", grid, "--title"}, "L'option « --title » attend une valeur."},
      {{"pdf", grid, "--solution", "-o", book}, "Option inconnue « --solution »."},
      {{"pdf", grid, "-o", Path("no/such/folder/book.pdf")},
       "Impossible de créer le fichier « " + Path("no/such/folder/book.pdf") + " » : fichier ou dossier introuvable."},
      {{"generate", "--title", "T", "-o", Path("lot")}, "L'option « --title » ne va qu'avec « --pdf »."},
      {{"generate", "--paper", "letter"}, "L'option « --paper » ne va qu'avec « --pdf »."},
      {{"generate", "--seed", "1", "--pdf", book, "--paper", "A3"},
       "Format de papier inconnu « A3 » : a4 ou letter sont possibles."},
      {{"generate", "--seed", "1", "-o", Path("lot"), "--pdf", Path("lot.sdk")},
       "Le livret et les grilles iraient dans le même fichier (« " + Path("lot.sdk") + " »)."},
  };
  for (const Case& c : cases) {
    const Outcome o = Sdk36(c.args);
    EXPECT_EQ(o.exit, 2) << c.message;
    EXPECT_EQ(o.out, "") << c.message;
    EXPECT_EQ(o.err.rfind("sdk36 : " + c.message, 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_FALSE(fs::exists(book)) << c.message;
    EXPECT_FALSE(fs::exists(Path("lot.sdk"))) << c.message;
  }
  EXPECT_EQ(Symbols(Path("mine.sdk")), Symbols(grid));  // the grid named as the output is left alone
}

// The puzzles just made, each under its level and seed, their solutions at
// the end; the grids are in the booklet only, unless -o keeps them too.
TEST_F(Sdk36PdfTest, GenerateMakesTheBookletOfItsPuzzles) {
  const Outcome o = Sdk36({"generate", "--level", "moyen", "--count", "5", "--seed", "40", "--pdf", Path("gen.pdf"),
                           "--title", "Cinq grilles", "--paper", "letter"});
  ASSERT_EQ(o.exit, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(Info(Path("gen.pdf"), "Pages"), "7");
  EXPECT_EQ(Info(Path("gen.pdf"), "Page size"), "612 x 792 pts (letter)");
  for (int i = 1; i <= 5; ++i) {
    const std::string text = Text(Path("gen.pdf"), i);
    const std::string heading =
        "Cinq grilles Grille " + std::to_string(i) + " Niveau : moyen · ";
    EXPECT_NE(text.find(heading), std::string::npos) << text;
    EXPECT_NE(text.find(" données · graine " + std::to_string(39 + i) + " "), std::string::npos) << text;
  }

  // With -o, the same puzzles as files: the booklet's pages show them.
  const Outcome kept = Sdk36({"generate", "--level", "moyen", "--count", "2", "--seed", "40", "-o", Path("lot"),
                              "--pdf", Path("two.pdf")});
  ASSERT_EQ(kept.exit, 0) << kept.err;
  EXPECT_EQ(Info(Path("two.pdf"), "Pages"), "3");
  for (int i = 1; i <= 2; ++i) {
    const std::string symbols = Symbols(Path("lot-" + std::to_string(i) + ".sdk"));
    EXPECT_NE(PageSymbols(Path("two.pdf"), i).find(symbols), std::string::npos) << i;
  }
  // The same seeds, the same puzzles as in the first booklet.
  EXPECT_NE(PageSymbols(Path("gen.pdf"), 2).find(Symbols(Path("lot-2.sdk"))), std::string::npos);
}

// Ctrl-C during a batch: the puzzles made so far make the booklet.
TEST_F(Sdk36PdfTest, GenerateInterruptedKeepsThePuzzlesMade) {
  const Outcome o =
      Sdk36({"generate", "--count", "100000", "--seed", "1", "--pdf", Path("cut.pdf")}, /*interruptAfterMs=*/2500);
  ASSERT_EQ(o.exit, 130) << o.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(o.err, m, std::regex("Création interrompue \\(Ctrl-C\\) : ([0-9]+) grilles? sur 100000")))
      << o.err;
  const int done = std::stoi(m[1].str());
  if (done == 0) {
    EXPECT_FALSE(fs::exists(Path("cut.pdf")));
    GTEST_SKIP() << "no puzzle made within 2.5 s on this machine";
  }
  EXPECT_NE(o.err.find(", dans le livret « " + Path("cut.pdf") + " »."), std::string::npos) << o.err;
  EXPECT_EQ(Info(Path("cut.pdf"), "Pages"), std::to_string(done + (done + 3) / 4));
}

// sdk36 itself links no Qt: only "pdf" loads it, from its module. Without
// the module, "pdf" says so and the other subcommands work as before.
TEST_F(Sdk36PdfTest, QtIsLoadedByPdfAlone) {
  const Outcome ldd = proctest::Run("ldd", {SDK36_PATH}, dir_);
  ASSERT_EQ(ldd.exit, 0);
  EXPECT_EQ(ldd.out.find("libQt"), std::string::npos) << ldd.out;

  fs::create_directories(dir_ / "alone");
  const fs::path alone = dir_ / "alone" / "sdk36";
  fs::copy_file(SDK36_PATH, alone);
  const std::string grid = (kGrids / "small-10.sdk").string();
  const Outcome pdf = proctest::Run(alone.string(), {"pdf", grid, "-o", Path("x.pdf")}, dir_, -1, &kNoDisplay);
  EXPECT_EQ(pdf.exit, 2);
  EXPECT_EQ(pdf.err.rfind("sdk36 : Le module d'écriture des PDF (sdk36-pdf.so) est introuvable près de « " +
                              (dir_ / "alone").string() + " »",
                          0),
            0u)
      << pdf.err;
  EXPECT_FALSE(fs::exists(Path("x.pdf")));
  const Outcome run = proctest::Run(alone.string(), {"run", grid}, dir_, -1, &kNoDisplay);
  EXPECT_EQ(run.exit, 0) << run.err;
}

}  // namespace
