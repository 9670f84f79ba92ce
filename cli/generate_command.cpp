// sdk36 generate: fresh puzzles of a chosen level, each with exactly one
// solution, reproducible from their seed.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "booklet_pdf.h"
#include "command.h"
#include "compose.h"
#include "generator.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "reports.h"

namespace mosalix::cli {
namespace {

constexpr unsigned long kMaxCount = 1000000;

struct Options {
  puzzle::Level level = puzzle::Level::Facile;
  double minScore = 0, maxScore = 0;  // --score, 0 for none
  bool haveSeed = false;
  std::uint64_t seed = 0;
  unsigned long count = 1;
  bool minimal = false;
  puzzle::Symmetry symmetry = puzzle::Symmetry::None;
  std::string output;    // -o, empty for standard output
  std::string solution;  // --solution, empty for none
  std::string pdf;       // --pdf, empty for none
  BookletOptions booklet;
};

std::uint64_t ReadSeed(const std::string& text) {
  const std::string message =
      "L'option « --seed » attend un entier de 0 à 18446744073709551615, pas " + Quoted(text) + ".";
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) throw Failure{message};
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) throw Failure{message};
  return value;
}

Options Read(const Arguments& arguments) {
  Options options;
  if (arguments.Has("--level")) {
    const std::string& text = arguments.Text("--level");
    const std::optional<puzzle::Level> level = puzzle::ParseLevel(text);
    if (!level) throw Failure{"Niveau inconnu " + Quoted(text) + " : facile, moyen, difficile, expert ou extrême sont possibles."};
    options.level = *level;
  }
  if (arguments.Has("--score")) {
    const std::string& text = arguments.Text("--score");
    const std::string message = "L'option « --score » attend deux notes de 1 à 12, par exemple 7-9 ou 6,5-8, pas " + Quoted(text) + ".";
    // "7-9", "6,5-8", "7.5-7.5".
    auto read = [&](std::string part) {
      std::replace(part.begin(), part.end(), ',', '.');
      if (part.empty() || part.find_first_not_of("0123456789.") != std::string::npos || part.front() == '.' ||
          std::count(part.begin(), part.end(), '.') > 1) {
        throw Failure{message};
      }
      return std::strtod(part.c_str(), nullptr);
    };
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) throw Failure{message};
    options.minScore = read(text.substr(0, dash));
    options.maxScore = read(text.substr(dash + 1));
    if (options.minScore < 1 || options.maxScore > 12 || options.minScore > options.maxScore) throw Failure{message};
    const puzzle::Level level = puzzle::LevelOfScore(options.minScore);
    if (!arguments.Has("--level")) {
      options.level = level;
    } else if (options.level != level && options.level != puzzle::LevelOfScore(options.maxScore)) {
      throw Failure{"Les notes " + Quoted(text) + " ne sont pas celles du niveau " + puzzle::LevelName(options.level) + "."};
    }
  }
  if (arguments.Has("--seed")) {
    options.haveSeed = true;
    options.seed = ReadSeed(arguments.Text("--seed"));
  }
  if (arguments.Has("--count")) {
    const std::string& text = arguments.Text("--count");
    const std::string message = "L'option « --count » attend un nombre de grilles de 1 à " + std::to_string(kMaxCount) +
                                ", pas " + Quoted(text) + ".";
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) throw Failure{message};
    options.count = std::strtoul(text.c_str(), nullptr, 10);
    if (options.count < 1 || options.count > kMaxCount) throw Failure{message};
  }
  options.minimal = arguments.Has("--minimal");
  if (arguments.Has("--symmetry")) {
    const std::string& text = arguments.Text("--symmetry");
    const std::optional<puzzle::Symmetry> symmetry = puzzle::ParseSymmetry(text);
    if (!symmetry) throw Failure{"L'option « --symmetry » attend none, rotation ou mirror, pas " + Quoted(text) + "."};
    options.symmetry = *symmetry;
  }
  for (const char* name : {"-o", "--solution"}) {
    // The file-name rule makes a name of what follows the last '/': a folder
    // there would give a hidden ".sdk" inside it.
    const std::string& path = arguments.Text(name);
    const std::string last = path.substr(path.rfind('/') + 1);
    if (arguments.Has(name) && (last.empty() || last == "." || last == "..")) {
      throw Failure{"L'option " + Quoted(name) + " attend un nom de fichier, pas le dossier " + Quoted(path) + "."};
    }
  }
  options.output = arguments.Text("-o");
  options.solution = arguments.Text("--solution");
  options.pdf = arguments.Text("--pdf");
  for (const char* name : {"--title", "--paper"}) {
    if (arguments.Has(name) && options.pdf.empty()) {
      throw Failure{"L'option " + Quoted(name) + " ne va qu'avec « --pdf »."};
    }
  }
  options.booklet = ReadBookletOptions(arguments);
  return options;
}

// Refuses a solution that would replace its own grid: the files themselves
// are compared, whatever the names typed.
void CheckApart(const std::string& grid, const std::string& solution) {
  if (gridfile::SameTarget(grid, solution)) {
    throw Failure{"Les grilles et leurs solutions iraient dans les mêmes fichiers (" + Quoted(grid) + ")."};
  }
}

// The file of the i-th grid (from 1) of `count` for the name given: the name
// under the file-name rule when there is one grid; else that name without its
// extension, "-i", and the extension.
std::string FileName(const std::string& given, unsigned long i, unsigned long count) {
  const std::string named = gridfile::FileNameRule(given);
  if (count == 1) return named;
  const std::string extension = named.substr(named.size() - 4);
  return named.substr(0, named.size() - 4) + "-" + std::to_string(i) + extension;
}

// Refuses, before anything is made, a batch of which two files would be one:
// every name -o, --solution and --pdf will write (NAME-1.sdk ... NAME-K.sdk)
// is compared as a file with every other (gridfile::TargetKey), so that no
// grid, solution or booklet replaces another, whatever the names typed.
void CheckOutputsApart(const Options& options) {
  enum Role : std::uint8_t { GridFile, SolutionFile, BookletFile };
  std::vector<std::pair<Role, unsigned long>> files;  // role, number (from 1)
  if (!options.output.empty()) {
    for (unsigned long i = 1; i <= options.count; ++i) files.emplace_back(GridFile, i);
  }
  if (!options.solution.empty()) {
    for (unsigned long i = 1; i <= options.count; ++i) files.emplace_back(SolutionFile, i);
  }
  if (!options.pdf.empty()) files.emplace_back(BookletFile, 1);
  const auto name = [&options](Role role, unsigned long i) {
    if (role == BookletFile) return options.pdf;
    return FileName(role == GridFile ? options.output : options.solution, i, options.count);
  };
  // A million names and more: their keys are compared by hash, and the keys
  // of two equal hashes compared again.
  std::vector<std::pair<std::size_t, std::size_t>> hashes;  // hash of the key, index in files
  hashes.reserve(files.size());
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string key = gridfile::TargetKey(name(files[k].first, files[k].second));
    if (!key.empty()) hashes.emplace_back(std::hash<std::string>{}(key), k);
  }
  std::sort(hashes.begin(), hashes.end());
  for (std::size_t h = 0; h + 1 < hashes.size(); ++h) {
    for (std::size_t g = h + 1; g < hashes.size() && hashes[g].first == hashes[h].first; ++g) {
      const auto [roleA, a] = files[hashes[h].second];
      const auto [roleB, b] = files[hashes[g].second];
      const std::string nameA = name(roleA, a), nameB = name(roleB, b);
      if (!gridfile::SameTarget(nameA, nameB)) continue;
      if (roleA == BookletFile || roleB == BookletFile) {
        throw Failure{"Le livret et les grilles iraient dans le même fichier (" + Quoted(options.pdf) + ")."};
      }
      if (roleA != roleB) {
        throw Failure{"Les grilles et leurs solutions iraient dans les mêmes fichiers (" +
                      Quoted(roleA == GridFile ? nameA : nameB) + ")."};
      }
      throw Failure{std::string(roleA == GridFile ? "Deux grilles" : "Deux solutions") + " iraient dans le même fichier (" +
                    Quoted(nameA) + " et " + Quoted(nameB) + ")."};
    }
  }
}

std::uint64_t FreshSeed() {
  try {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (const std::exception&) {
    // No source of entropy: the clock and the process number will do for a seed.
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
           (static_cast<std::uint64_t>(getpid()) << 40);
  }
}

void Write(const std::string& path, const puzzle::Cells& cells) {
  MemoryGrid grid;
  gridfile::FillCells(cells, grid);
  StoreGrid(path, grid);
}

std::string RunFormat(const puzzle::Cells& cells) {
  MemoryGrid grid;
  gridfile::FillCells(cells, grid);
  return gridfile::GridFileText(grid, "\n");
}

// "Grille 2 sur 5 : 412 cases remplies, preuve, 3 s": where the making of a grid stands.
std::string Progress(unsigned long index, unsigned long count, const puzzle::GenerateProgress& progress,
                     double seconds) {
  std::string what = std::to_string(progress.givens) + " " + Agreed(progress.givens, "case remplie", "cases remplies");
  switch (progress.phase) {
    case puzzle::GenerateProgress::Phase::FullGrid: what = "grille pleine"; break;
    case puzzle::GenerateProgress::Phase::Digging: break;
    case puzzle::GenerateProgress::Phase::Reducing: what += ", réduction"; break;
    case puzzle::GenerateProgress::Phase::Proving: what += ", preuve"; break;
  }
  return "Grille " + std::to_string(index) + " sur " + std::to_string(count) + " : " + what + ", " +
         Seconds(seconds, 0);
}

}  // namespace

ExitStatus Generate(const Arguments& arguments) {
  Options options = Read(arguments);
  CheckOutputsApart(options);
  // What would fail at the end is refused before the first grid is made.
  for (const std::string& file : {options.output.empty() ? "" : FileName(options.output, 1, options.count),
                                  options.solution.empty() ? "" : FileName(options.solution, 1, options.count),
                                  options.pdf}) {
    if (file.empty()) continue;
    const gridfile::StoreResult can = gridfile::CheckStore(file);
    if (can.status != gridfile::StoreStatus::Complete) throw Failure{can.message};
  }
  if (!options.haveSeed) {
    options.seed = FreshSeed();
    std::fprintf(stderr, "Graine : %llu (« --seed %llu » refait les mêmes grilles).\n",
                 static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.seed));
  }

  // A Ctrl-C while a grid is being written lets the writing finish, and the
  // batch stops before the next one.
  const std::atomic<bool>& interrupted = CatchInterrupt();
  ProgressLine line;
  std::vector<booklet::Entry> made;  // with --pdf: the puzzles made so far
  // A booklet that cannot be written at the end loses no puzzle: without -o
  // the grids go to standard output, and the message gives their seeds.
  const auto writeBooklet = [&options, &made] {
    try {
      WriteBookletPdf(booklet::Compose(made, options.booklet.title, options.booklet.paper, true), options.pdf);
    } catch (const Failure& failure) {
      const std::size_t n = made.size();
      const char* are = Agreed(n, "est", "sont");
      const char* e = Agreed(n, "e", "es");  // the participle agreeing with "grille(s)"
      std::string where;
      if (!options.output.empty()) {
        where = std::string(are) + " enregistré" + e + " dans " + Quoted(FileName(options.output, 1, options.count)) +
                (n > 1 ? " à " + Quoted(FileName(options.output, n, options.count)) : "");
      } else {
        try {
          for (std::size_t i = 0; i < n; ++i) Print((i > 0 ? "\n" : "") + RunFormat(booklet::GivensOf(made[i].grid)));
          where = std::string(are) + " écrit" + e + " sur la sortie standard";
        } catch (const Failure&) {
          where = std::string(are) + " à refaire par " + Agreed(n, "sa graine", "leurs graines");
        }
      }
      const std::string seeds = n > 1 ? "graines " + std::to_string(*made.front().seed) + " à " +
                                            std::to_string(*made.back().seed)
                                      : "graine " + std::to_string(*made.front().seed);
      throw Failure{failure.message + " " + (n > 1 ? "Les " + std::to_string(n) + " grilles faites " : "La grille faite ") +
                    where + " (" + seeds + ")."};
    }
  };
  for (unsigned long i = 1; i <= options.count; ++i) {
    puzzle::GenerateOptions generate;
    generate.level = options.level;
    generate.minScore = options.minScore;
    generate.maxScore = options.maxScore;
    generate.minimal = options.minimal;
    generate.symmetry = options.symmetry;
    generate.seed = options.seed + (i - 1);  // grid i of a batch is the first of seed + i - 1
    generate.stop = &interrupted;
    if (line.Enabled()) {
      generate.progress = [&line, &options, i](const puzzle::GenerateProgress& p) {
        line.Show(Progress(i, options.count, p, line.Elapsed()));
      };
    }
    const std::optional<puzzle::Puzzle> puzzle = puzzle::Generate(generate);
    line.Erase();
    if (!puzzle) {
      const unsigned long done = i - 1;
      // The puzzles made are not lost: with --pdf, they make the booklet.
      const bool kept = !options.pdf.empty() && done > 0;
      if (kept) writeBooklet();
      const std::string said = "Création interrompue (Ctrl-C) : " + std::to_string(done) + " " +
                               Agreed(done, "grille", "grilles") + " sur " + std::to_string(options.count) + " " +
                               Agreed(done, "faite", "faites") + (kept ? ", dans le livret " + Quoted(options.pdf) : "") +
                               ".\n";
      std::fputs(said.c_str(), stderr);
      return ExitStatus::Interrupted;
    }
    if (!options.output.empty()) {
      Write(FileName(options.output, i, options.count), puzzle->givens);
    } else if (options.pdf.empty()) {
      Print((i > 1 ? "\n" : "") + RunFormat(puzzle->givens));
    }
    if (!options.solution.empty()) {
      const std::string file = FileName(options.solution, i, options.count);
      // Checked again before it is written: a link made meanwhile, a file
      // system that ignores case.
      if (!options.output.empty()) CheckApart(FileName(options.output, i, options.count), file);
      Write(file, puzzle->solution);
    }
    if (!options.pdf.empty()) made.push_back({booklet::AllGivens(puzzle->givens), puzzle->rating, generate.seed});
  }
  if (!options.pdf.empty()) writeBooklet();
  return ExitStatus::Success;
}

}  // namespace mosalix::cli
