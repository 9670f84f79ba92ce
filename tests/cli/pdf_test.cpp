// sdk36 pdf and sdk36 generate --pdf as processes, their PDF read back with
// Poppler's tools: pages, paper, headings, symbols in order; refusals in one
// French line; no display needed; Qt loaded by "pdf" alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "small_tmpfs.h"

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

// --by-score orders the pages (and the solutions) by score, the easiest
// first, a grid without a level last; the same grid given twice keeps both
// copies, side by side; without it, the files' order stays.
TEST_F(Sdk36PdfTest, ByScoreTheEasiestFirst) {
  const std::vector<std::string> grids{(kPuzzles / "extreme-1.sdk").string(), (kGrids / "stalls.sdk").string(),
                                       (kPuzzles / "difficile-1.sdk").string(), (kPuzzles / "moyen-1.sdk").string(),
                                       (kGrids / "singles-685.sdk").string(), (kPuzzles / "difficile-1.sdk").string()};
  std::vector<std::string> args{"pdf"};
  args.insert(args.end(), grids.begin(), grids.end());
  args.insert(args.end(), {"--by-score", "--solutions", "-o", Path("sorted.pdf")});
  const Outcome o = Sdk36(args);
  ASSERT_EQ(o.exit, 0) << o.err;
  const std::string expected[] = {"Grille 1 Niveau : facile · 611 données", "Grille 2 Niveau : moyen ·",
                                  "Grille 3 Niveau : difficile ·", "Grille 4 Niveau : difficile ·",
                                  "Grille 5 Niveau : extrême ·", "Grille 6 Pas de niveau : plusieurs solutions"};
  for (int page = 1; page <= 6; ++page) {
    const std::string text = Text(Path("sorted.pdf"), page);
    EXPECT_NE(text.find(expected[page - 1]), std::string::npos) << "page " << page << ": " << text;
  }
  for (int page : {3, 4}) {  // the same grid twice
    EXPECT_NE(PageSymbols(Path("sorted.pdf"), page).find(Symbols(kPuzzles / "difficile-1.sdk")), std::string::npos);
  }
  const std::string solutions = Text(Path("sorted.pdf"), 8);
  EXPECT_NE(solutions.find("Solutions Grilles 5 à 6"), std::string::npos) << solutions;
  EXPECT_NE(solutions.find("Pas de solution à montrer : plusieurs solutions."), std::string::npos) << solutions;

  args.erase(std::find(args.begin(), args.end(), "--by-score"));
  args.back() = Path("unsorted.pdf");
  ASSERT_EQ(Sdk36(args).exit, 0);
  EXPECT_NE(Text(Path("unsorted.pdf"), 1).find("Grille 1 Niveau : extrême ·"), std::string::npos);
  EXPECT_NE(Text(Path("unsorted.pdf"), 2).find("Grille 2 Pas de niveau"), std::string::npos);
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
    bool rootOnly = false;  // a case that root meets (no permission stops root)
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
      // Every name of a batch is compared, not only those of its first grid.
      {{"generate", "--seed", "1", "--count", "2", "-o", Path("lot"), "--pdf", Path("lot-2.sdk")},
       "Le livret et les grilles iraient dans le même fichier (« " + Path("lot-2.sdk") + " »)."},
      {{"generate", "--seed", "1", "--count", "3", "--solution", Path("sol"), "--pdf", Path("sol-3.sdk")},
       "Le livret et les grilles iraient dans le même fichier (« " + Path("sol-3.sdk") + " »)."},
      {{"generate", "--seed", "1", "--count", "3", "-o", Path("lot"), "--pdf", Path("sub/../lot-3.sdk")},
       "Le livret et les grilles iraient dans le même fichier (« " + Path("sub/../lot-3.sdk") + " »)."},
      {{"generate", "--seed", "1", "--count", "2", "-o", Path("t")},
       "Deux grilles iraient dans le même fichier (« " + Path("t-1.sdk") + " » et « " + Path("t-2.sdk") + " »)."},
      {{"generate", "--seed", "1", "--count", "2", "-o", Path("u"), "--solution", Path("v")},
       "Les grilles et leurs solutions iraient dans les mêmes fichiers (« " + Path("u-2.sdk") + " »)."},
      {{"generate", "--seed", "1", "--count", "2", "-o", Path("w"), "--pdf", Path("book.pdf")},
       "Le livret et les grilles iraient dans le même fichier (« " + Path("book.pdf") + " »)."},
      // What the booklet's write would meet at the end is refused before any
      // grid is made (and stored: -o shows it).
      {{"generate", "--seed", "1", "-o", Path("lot"), "--pdf", Path("no/such/folder/book.pdf")},
       "Impossible de créer le fichier « " + Path("no/such/folder/book.pdf") + " » : fichier ou dossier introuvable."},
      {{"generate", "--seed", "1", "-o", Path("lot"), "--pdf", Path("sub")},
       "Impossible de créer le fichier « " + Path("sub") + " » : c'est un dossier."},
      {{"generate", "--seed", "1", "-o", Path("lot"), "--pdf", Path("sub/")},
       "Impossible de créer le fichier « " + Path("sub/") + " » : c'est un dossier."},
      {{"generate", "--seed", "1", "-o", Path("lot"), "--pdf", "/dev/full"},
       "Impossible d'écrire le fichier « /dev/full » : plus de place sur le disque."},
      {{"generate", "--seed", "1", "-o", Path("lot"), "--pdf", "/proc/book.pdf"},
       "Impossible de créer le fichier « /proc/book.pdf » : le dossier « /proc » n'accepte pas de nouveau fichier.", true},
      {{"generate", "--seed", "1", "-o", "/proc/lot", "--pdf", Path("book.pdf")},
       "Impossible de créer le fichier « /proc/lot.sdk » : le dossier « /proc » n'accepte pas de nouveau fichier.", true},
  };
  fs::create_directory(Path("sub"));
  fs::create_symlink("t-1.sdk", Path("t-2.sdk"));  // grid 2 would replace grid 1
  fs::create_symlink("v-1.sdk", Path("u-2.sdk"));  // grid 2 would replace solution 1
  fs::create_symlink("book.pdf", Path("w-2.sdk"));  // grid 2 would become the booklet
  const auto files = [this] {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
      if (entry.path().filename() != "stdout" && entry.path().filename() != "stderr") names.insert(entry.path().string());
    }
    return names;
  };
  const std::set<std::string> before = files();
  for (const Case& c : cases) {
    if (c.rootOnly && geteuid() != 0) continue;
    const Outcome o = Sdk36(c.args);
    EXPECT_EQ(o.exit, 2) << c.message;
    EXPECT_EQ(o.out, "") << c.message;
    EXPECT_EQ(o.err.rfind("sdk36 : " + c.message, 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_FALSE(fs::exists(book)) << c.message;
    EXPECT_FALSE(fs::exists(Path("lot.sdk"))) << c.message;
    EXPECT_EQ(files(), before) << c.message;  // nothing made before the refusal
  }
  EXPECT_EQ(Symbols(Path("mine.sdk")), Symbols(grid));  // the grid named as the output is left alone
}

// A read-only folder is refused before any grid is made, as a missing one
// is: a read-only file system for root (whom no permission stops), a folder
// without write permission for anyone else.
TEST_F(Sdk36PdfTest, GenerateRefusesAReadOnlyFolderForTheBookletAtOnce) {
  std::optional<proctest::SmallTmpfs> readOnly;
  std::string reason = "permission refusée";
  if (geteuid() == 0) {
    readOnly.emplace(dir_ / "ro", "ro,size=20k");
    if (!readOnly->Mounted()) GTEST_SKIP() << readOnly->Reason();
    reason = "système de fichiers en lecture seule";
  } else {
    fs::create_directory(dir_ / "ro");
    fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  }
  const Outcome o = Sdk36({"generate", "--seed", "1", "--count", "2", "-o", Path("lot"), "--pdf", Path("ro/book.pdf")});
  EXPECT_EQ(o.exit, 2);
  EXPECT_FALSE(fs::exists(Path("lot-1.sdk")));
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "sdk36 : Impossible de créer le fichier « " + Path("ro/book.pdf") + " » : " + reason + ".\n");
}

// A booklet whose write fails at the end (a disk that fills up meanwhile:
// here a 20 KiB tmpfs, which the PDF's fonts overflow) loses no puzzle: the
// grids go to standard output, or stay in their files with -o, and the
// message gives their seeds. Nothing of the booklet is left.
TEST_F(Sdk36PdfTest, GenerateKeepsThePuzzlesWhenTheBookletCannotBeWritten) {
  const proctest::SmallTmpfs full(dir_ / "full", "size=20k");
  if (!full.Mounted()) GTEST_SKIP() << full.Reason();
  const std::string reason = "Impossible d'écrire le fichier « " + Path("full/book.pdf") + " » : plus de place sur le disque.";

  const Outcome printed = Sdk36({"generate", "--seed", "3", "--count", "2", "--pdf", Path("full/book.pdf")});
  EXPECT_EQ(printed.exit, 2);
  EXPECT_EQ(printed.err, "sdk36 : " + reason +
                             " Les 2 grilles faites sont écrites sur la sortie standard (graines 3 à 4).\n");
  EXPECT_EQ(printed.out, Sdk36({"generate", "--seed", "3", "--count", "2"}).out);
  EXPECT_NE(printed.out, "");

  const Outcome stored =
      Sdk36({"generate", "--seed", "3", "--count", "2", "-o", Path("lot"), "--pdf", Path("full/book.pdf")});
  EXPECT_EQ(stored.exit, 2);
  EXPECT_EQ(stored.out, "");
  EXPECT_EQ(stored.err, "sdk36 : " + reason + " Les 2 grilles faites sont enregistrées dans « " + Path("lot-1.sdk") +
                            " » à « " + Path("lot-2.sdk") + " » (graines 3 à 4).\n");
  EXPECT_EQ(fs::file_size(Path("lot-2.sdk")), 1368u);

  const Outcome one = Sdk36({"generate", "--seed", "3", "--pdf", Path("full/book.pdf")});
  EXPECT_EQ(one.err, "sdk36 : " + reason + " La grille faite est écrite sur la sortie standard (graine 3).\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "full"));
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
