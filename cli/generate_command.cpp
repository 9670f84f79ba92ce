// sdk36 generate: fresh puzzles of a chosen level, each with exactly one
// solution, reproducible from their seed.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "command.h"
#include "generator.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "reports.h"

namespace mosalix::cli {
namespace {

constexpr int kInterrupted = 130;
constexpr unsigned long kMaxCount = 1000000;


struct Options {
  puzzle::Level level = puzzle::Level::Facile;
  bool haveSeed = false;
  std::uint64_t seed = 0;
  unsigned long count = 1;
  bool minimal = false;
  std::string output;    // -o, empty for standard output
  std::string solution;  // --solution, empty for none
};

std::uint64_t ParseSeed(const std::string& text) {
  const std::string message =
      "L'option « --seed » attend un entier de 0 à 18446744073709551615, pas « " + text + " ».";
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) throw Failure{message};
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE) throw Failure{message};
  return value;
}

Options Parse(const std::vector<std::string>& args) {
  const Arguments read = ReadArguments(args, {{"--level", true},
                                              {"--seed", true},
                                              {"--count", true},
                                              {"--minimal", false},
                                              {"-o", true},
                                              {"--solution", true}});
  if (!read.operands.empty()) throw Failure{"La commande « generate » n'attend pas de fichier, « " + read.operands[0] + " » est de trop."};
  Options options;
  if (read.Has("--level")) {
    const std::optional<puzzle::Level> level = puzzle::ParseLevel(read.Value("--level"));
    if (!level) {
      throw Failure{"Niveau inconnu « " + read.Value("--level") + " » : facile, moyen, difficile ou extrême sont possibles."};
    }
    options.level = *level;
  }
  if (read.Has("--seed")) {
    options.haveSeed = true;
    options.seed = ParseSeed(read.Value("--seed"));
  }
  if (read.Has("--count")) {
    const std::string& text = read.Value("--count");
    const std::string message = "L'option « --count » attend un nombre de grilles de 1 à " +
                                std::to_string(kMaxCount) + ", pas « " + text + " ».";
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos) throw Failure{message};
    options.count = std::strtoul(text.c_str(), nullptr, 10);
    if (options.count < 1 || options.count > kMaxCount) throw Failure{message};
  }
  options.minimal = read.Has("--minimal");
  for (const char* name : {"-o", "--solution"}) {
    if (read.Has(name) && read.Value(name).empty()) throw Failure{"L'option « " + std::string(name) + " » attend un nom de fichier."};
  }
  if (read.Has("-o")) options.output = read.Value("-o");
  if (read.Has("--solution")) options.solution = read.Value("--solution");
  return options;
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
  const gridfile::StoreResult stored = gridfile::Store(path, grid);
  if (stored.status != gridfile::StoreStatus::Complete) throw Failure{stored.message};
}

std::string RunFormat(const puzzle::Cells& cells) {
  MemoryGrid grid;
  gridfile::FillCells(cells, grid);
  return gridfile::GridFileText(grid, "\n");
}

// One line on standard error, rewritten in place, while a terminal shows it.
class ProgressLine {
 public:
  explicit ProgressLine(unsigned long count) : count_(count), start_(Clock::now()), last_(start_) {}
  ~ProgressLine() { Clear(); }

  void Show(unsigned long index, const puzzle::GenerateProgress& progress) {
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500) || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string what = std::to_string(progress.givens) + " cases remplies";
    switch (progress.phase) {
      case puzzle::GenerateProgress::Phase::FullGrid: what = "grille pleine"; break;
      case puzzle::GenerateProgress::Phase::Digging: break;
      case puzzle::GenerateProgress::Phase::Reducing: what += ", réduction"; break;
      case puzzle::GenerateProgress::Phase::Proving: what += ", preuve"; break;
    }
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.0f", seconds);
    std::fprintf(stderr, "\rGrille %lu sur %lu : %s, %s s (Ctrl-C pour arrêter)\033[K", index, count_, what.c_str(),
                 elapsed);
    std::fflush(stderr);
    shown_ = true;
  }
  void Clear() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  unsigned long count_;
  Clock::time_point start_, last_;
  bool shown_ = false;
};

int Generate(const std::vector<std::string>& args) {
  Options options = Parse(args);
  if (!options.output.empty() && !options.solution.empty() &&
      FileName(options.output, 1, options.count) == FileName(options.solution, 1, options.count)) {
    throw Failure{"Les grilles et leurs solutions iraient dans les mêmes fichiers."};
  }
  if (!options.haveSeed) {
    options.seed = FreshSeed();
    std::fprintf(stderr, "Graine : %llu (« --seed %llu » refait les mêmes grilles).\n",
                 static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(options.seed));
  }

  // A Ctrl-C while a grid is being written lets the writing finish, and the
  // batch stops before the next one.
  const std::atomic<bool>& interrupted = CatchInterrupt();
  const bool terminal = isatty(STDERR_FILENO) == 1;
  ProgressLine line(options.count);
  for (unsigned long i = 1; i <= options.count; ++i) {
    puzzle::GenerateOptions generate;
    generate.level = options.level;
    generate.minimal = options.minimal;
    generate.seed = options.seed + (i - 1);  // grid i of a batch is the first of seed + i - 1
    generate.stop = &interrupted;
    if (terminal) generate.progress = [&line, i](const puzzle::GenerateProgress& p) { line.Show(i, p); };
    const std::optional<puzzle::Puzzle> made = puzzle::Generate(generate);
    if (!made) {
      line.Clear();
      const unsigned long done = i - 1;
      std::fprintf(stderr, "Création interrompue (Ctrl-C) : %lu grille%s sur %lu faite%s.\n", done, done > 1 ? "s" : "",
                   options.count, done > 1 ? "s" : "");
      return kInterrupted;
    }
    line.Clear();
    if (!options.output.empty()) {
      Write(FileName(options.output, i, options.count), made->givens);
    } else {
      Print((i > 1 ? "\n" : "") + RunFormat(made->givens));
    }
    if (!options.solution.empty()) Write(FileName(options.solution, i, options.count), made->solution);
  }
  return 0;
}

}  // namespace

extern const Command kGenerateCommand;  // listed in sdk36.cpp
const Command kGenerateCommand{
    "generate",
    "sdk36 generate [--level NIVEAU] [--seed N] [--count K] [--minimal] [-o SORTIE] [--solution SORTIE]\n",
    "sdk36 generate : crée des grilles 36 x 36 du niveau demandé (voir « rate »), chacune avec\n"
    "une seule solution, prouvée par la recherche complète. Les données (cases remplies) sont\n"
    "réparties sur toute la grille : aucune ligne, colonne ou bloc n'est vide. Une grille\n"
    "« facile » est remplie par la « Solution » de la fenêtre (et par « sdk36 run »). Sans -o,\n"
    "les grilles sont écrites sur la sortie standard comme par « run », séparées par une\n"
    "ligne vide.\n"
    "\n"
    "  --level NIVEAU     facile (par défaut), moyen, difficile ou extrême (ou extreme)\n"
    "  --seed N           la graine, un entier de 0 à 18446744073709551615 : la même graine et les\n"
    "                     mêmes options donnent les mêmes grilles, sur toute machine ; la grille i\n"
    "                     d'un lot est la première de la graine N + i - 1. Sans --seed, une graine\n"
    "                     nouvelle est tirée et écrite sur la sortie d'erreur\n"
    "  --count K          K grilles (1 par défaut)\n"
    "  --minimal          des grilles minimales : aucune donnée ne peut être retirée sans perdre\n"
    "                     l'unicité de la solution ou le niveau (une ligne, une colonne ou un bloc\n"
    "                     peut alors rester vide) ; le générateur cherche aussi plus longtemps à\n"
    "                     réduire le nombre de données. Compter des secondes, et une minute ou\n"
    "                     plus pour « extrême », qui occupe alors tous les cœurs du processeur\n"
    "  -o SORTIE          enregistre la grille dans SORTIE (extension .sdk ajoutée ou corrigée) ;\n"
    "                     avec --count K > 1, dans SORTIE-1.sdk à SORTIE-K.sdk\n"
    "  --solution SORTIE  enregistre aussi la solution de chaque grille, nommée de même\n"
    "\n"
    "Pendant la création, une ligne de progression s'affiche sur la sortie d'erreur si c'est un\n"
    "terminal ; Ctrl-C arrête proprement (les grilles déjà faites sont gardées).\n"
    "Code de sortie : 0 si toutes les grilles ont été faites, 130 interrompu par Ctrl-C,\n"
    "2 en cas d'erreur.\n",
    Generate};

}  // namespace mosalix::cli
