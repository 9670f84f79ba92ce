// sdk36: the solution run on a grid file, without a window, for batch use,
// checks and benchmarks.
//
//   sdk36 run FILE [--switches B0B1B2B3B4] [--trace] [-o OUT]
//   sdk36 --help
//
// Exit status 0 when the run was made (whether or not it filled the grid),
// 2 with one line in French on standard error otherwise.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "gridfile.h"
#include "memory_grid.h"
#include "solver.h"

namespace {

using namespace mosalix;

constexpr int kFailure = 2;

const char kHelp[] =
    "Usage : sdk36 run FICHIER [--switches B0B1B2B3B4] [--trace] [-o SORTIE]\n"
    "        sdk36 --help\n"
    "\n"
    "Charge la grille 36 x 36 du fichier FICHIER (format .sdk), lance la solution\n"
    "sans fenêtre ni pause, puis écrit la grille obtenue sur la sortie standard.\n"
    "\n"
    "  --switches B0B1B2B3B4  les passes T0 à T4, cinq caractères 0 ou 1 (01111 par défaut)\n"
    "  --trace                une ligne par action de la solution, dans l'ordre :\n"
    "                           paint N #RRGGBB    case N peinte\n"
    "                           place N S #RRGGBB  symbole S placé dans la case N\n"
    "  -o SORTIE              enregistre la grille obtenue dans SORTIE au lieu de l'écrire\n"
    "\n"
    "Code de sortie : 0 si la solution a été lancée, 2 en cas d'erreur (message sur\n"
    "la sortie d'erreur).\n";

struct Options {
  std::string file;
  std::string switches = "01111";
  bool trace = false;
  bool haveOutput = false;
  std::string output;
};

struct Failure {
  std::string message;
};

// One line on the terminal whatever a file name holds.
std::string OneLine(std::string text) {
  for (char& ch : text) {
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  }
  return text;
}

Options Parse(const std::vector<std::string>& args) {
  if (args.empty()) throw Failure{"commande manquante ; « sdk36 --help » décrit l'usage."};
  if (args[0] != "run") throw Failure{"commande inconnue « " + args[0] + " » ; « sdk36 --help » décrit l'usage."};
  Options options;
  bool haveFile = false, haveSwitches = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 == args.size()) throw Failure{"l'option « " + arg + " » attend une valeur."};
      return args[++i];
    };
    if (arg == "--switches") {
      if (haveSwitches) throw Failure{"l'option « --switches » est donnée deux fois."};
      haveSwitches = true;
      options.switches = value();
      if (options.switches.size() != 5 || options.switches.find_first_not_of("01") != std::string::npos) {
        throw Failure{"« --switches » attend cinq caractères 0 ou 1 (T0 à T4), pas « " + options.switches + " »."};
      }
    } else if (arg == "--trace") {
      if (options.trace) throw Failure{"l'option « --trace » est donnée deux fois."};
      options.trace = true;
    } else if (arg == "-o") {
      if (options.haveOutput) throw Failure{"l'option « -o » est donnée deux fois."};
      options.haveOutput = true;
      options.output = value();
      if (options.output.empty()) throw Failure{"« -o » attend un nom de fichier."};
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw Failure{"option inconnue « " + arg + " »."};
    } else {
      if (haveFile) throw Failure{"un seul fichier est attendu, « " + arg + " » est de trop."};
      haveFile = true;
      options.file = arg;
    }
  }
  if (!haveFile || options.file.empty()) throw Failure{"« run » attend le nom d'un fichier de grille."};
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

void Print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw Failure{"impossible d'écrire sur la sortie standard."};
  }
}

int Run(const std::vector<std::string>& args) {
  const Options options = Parse(args);
  MemoryGrid grid;
  const gridfile::LoadResult loaded = gridfile::Load(options.file, grid);
  if (loaded.status != gridfile::LoadStatus::Complete) throw Failure{loaded.message};

  for (int t = 0; t < 5; ++t) grid.switches[static_cast<std::size_t>(t)] = options.switches[static_cast<std::size_t>(t)] == '1';
  grid.recording = options.trace;
  SolutionRun(grid);

  if (options.trace) Print(Trace(grid.log));
  if (options.haveOutput) {
    const gridfile::StoreResult stored = gridfile::Store(options.output, grid);
    if (stored.status != gridfile::StoreStatus::Complete) throw Failure{stored.message};
  } else if (!options.trace) {
    Print(gridfile::GridFileText(grid, "\n"));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is reported as a failed write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return std::fflush(stdout) == 0 ? 0 : kFailure;
    }
  }
  try {
    return Run(args);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "sdk36 : %s\n", OneLine(failure.message).c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "sdk36 : mémoire insuffisante.\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sdk36 : erreur inattendue : %s\n", OneLine(e.what()).c_str());
  }
  return kFailure;
}
