// sdk36 run: the window's solution run on a grid file, without pauses.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "gridfile.h"
#include "memory_grid.h"
#include "solver.h"

namespace mosalix::cli {
namespace {

struct Options {
  std::string file;
  std::string switches = "01111";
  bool trace = false;
  bool haveOutput = false;
  std::string output;
};

Options Parse(const std::vector<std::string>& args) {
  const Arguments read = ReadArguments(args, {{"--switches", true}, {"--trace", false}, {"-o", true}});
  Options options;
  if (read.Has("--switches")) {
    options.switches = read.Value("--switches");
    if (options.switches.size() != 5 || options.switches.find_first_not_of("01") != std::string::npos) {
      throw Failure{"L'option « --switches » attend cinq caractères 0 ou 1 (T0 à T4), pas " + Quoted(options.switches) + "."};
    }
  }
  options.trace = read.Has("--trace");
  if (read.Has("-o")) {
    options.haveOutput = true;
    options.output = read.Value("-o");
    if (options.output.empty()) throw Failure{"L'option « -o » attend un nom de fichier."};
  }
  if (read.operands.size() > 1) throw Failure{"Un seul fichier est attendu, " + Quoted(read.operands[1]) + " est de trop."};
  if (read.operands.empty() || read.operands[0].empty()) throw Failure{"La commande « run » attend le nom d'un fichier de grille."};
  options.file = read.operands[0];
  return options;
}

std::string Hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(colour & 0xFFFFFF));
  return text;
}

// The run's actions as trace lines: a placement is a write followed at once
// by the paint of the same cell.
std::string Trace(const std::vector<MemoryGrid::Action>& log) {
  std::string out;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const MemoryGrid::Action& a = log[i];
    if (a.kind == MemoryGrid::Action::Paint) {
      out += "paint " + std::to_string(a.cell) + " " + Hex(a.colour) + "\n";
    } else if (a.kind == MemoryGrid::Action::Write) {
      const bool painted = i + 1 < log.size() && log[i + 1].kind == MemoryGrid::Action::Paint &&
                           log[i + 1].cell == a.cell;
      out += "place " + std::to_string(a.cell) + " " + std::string(1, a.symbol);
      if (painted) out += " " + Hex(log[++i].colour);
      out += "\n";
    }
  }
  return out;
}

int Run(const std::vector<std::string>& args) {
  const Options options = Parse(args);
  MemoryGrid grid;
  const gridfile::LoadResult loaded = gridfile::Load(options.file, grid);
  if (loaded.status != gridfile::LoadStatus::Complete) throw Failure{loaded.message};

  for (int t = 0; t < 5; ++t) grid.switches[static_cast<std::size_t>(t)] = options.switches[static_cast<std::size_t>(t)] == '1';
  grid.recording = options.trace;
  SolutionRun(grid);

  // The file first: a run whose grid cannot be saved prints nothing.
  if (options.haveOutput) {
    const gridfile::StoreResult stored = gridfile::Store(options.output, grid);
    if (stored.status != gridfile::StoreStatus::Complete) throw Failure{stored.message};
  }
  if (options.trace) {
    Print(Trace(grid.log));
  } else if (!options.haveOutput) {
    Print(gridfile::GridFileText(grid, "\n"));
  }
  return 0;
}

}  // namespace

const Command kRunCommand{
    "run",
    "sdk36 run FICHIER [--switches B0B1B2B3B4] [--trace] [-o SORTIE]\n",
    "sdk36 run : charge la grille 36 x 36 du fichier FICHIER (format .sdk ; un tube\n"
    "convient aussi, comme <(commande) ou /dev/stdin, jusqu'à 1 Mio), lance la\n"
    "solution sans fenêtre ni pause, puis écrit sur la sortie standard :\n"
    "  - sans --trace ni -o : la grille obtenue, 36 lignes de 36 caractères, une\n"
    "    espace pour une case vide, chaque ligne finie par LF ;\n"
    "  - avec --trace : la trace de la solution, qui remplace la grille ;\n"
    "  - avec -o SORTIE : rien (seulement la trace avec --trace) ; la grille obtenue\n"
    "    va dans le fichier SORTIE, au format .sdk (fins de ligne CR LF).\n"
    "\n"
    "  --switches B0B1B2B3B4  les passes T0 à T4, cinq caractères 0 ou 1 (01111 par défaut)\n"
    "  --trace                une ligne par action de la solution, dans l'ordre :\n"
    "                           paint N #RRGGBB    case N peinte\n"
    "                           place N S #RRGGBB  symbole S placé dans la case N\n"
    "  -o SORTIE              crée ou remplace le fichier SORTIE ; un lien est suivi\n"
    "                         jusqu'au fichier qu'il désigne, un tube ou un\n"
    "                         périphérique est écrit directement\n"
    "  --                     fin des options : ce qui suit est le nom du fichier,\n"
    "                         même s'il commence par « - »\n"
    "\n"
    "Code de sortie : 0 si la solution a été lancée (et la grille enregistrée avec\n"
    "-o), 2 en cas d'erreur, avec un message d'une ligne sur la sortie d'erreur.\n",
    Run};

}  // namespace mosalix::cli
