// sdk36: Mosalix's grid tools without a window, for batch use, checks and
// benchmarks. Each subcommand lives in a file of its own and is listed in
// kCommands; "sdk36 --help" gathers their synopses and descriptions.
//
// Exit status: what the subcommand returns, 2 with one line in French on
// standard error for a refused command line or input.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "command.h"
#include "gridfile.h"
#include "mosalix_version.h"

namespace mosalix::cli {
extern const Command kSolveCommand;     // solve_command.cpp
extern const Command kCheckCommand;     // solve_command.cpp
extern const Command kRateCommand;      // rate_command.cpp
extern const Command kGenerateCommand;  // generate_command.cpp
}  // namespace mosalix::cli

namespace {

using namespace mosalix::cli;

const Command* const kCommands[] = {&kRunCommand, &kSolveCommand, &kCheckCommand, &kRateCommand, &kGenerateCommand};

std::string Help() {
  std::string text = "Usage : ";
  bool first = true;
  for (const Command* command : kCommands) {
    std::string usage = command->usage;
    // Every synopsis line after the very first is aligned under it.
    for (std::size_t start = 0; start < usage.size();) {
      const std::size_t end = usage.find('\n', start);
      text += (first ? "" : "        ") + usage.substr(start, end - start + 1);
      first = false;
      start = end + 1;
    }
  }
  text += "        sdk36 --help\n";
  text += "        sdk36 --version\n";
  for (const Command* command : kCommands) text += std::string("\n") + command->help;
  return text;
}

int Dispatch(const std::vector<std::string>& args) {
  if (args.empty()) throw Failure{"Commande manquante ; « sdk36 --help » décrit l'usage."};
  for (const Command* command : kCommands) {
    if (args[0] == command->name) return command->main({args.begin() + 1, args.end()});
  }
  throw Failure{"Commande inconnue " + Quoted(args[0]) + " ; « sdk36 --help » décrit l'usage."};
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is reported as a failed write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  for (const std::string& arg : args) {
    if (arg == "--") break;  // what follows is an operand, a file named "-h" included
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      const std::string text = arg == "--version" ? "sdk36 (Mosalix) " MOSALIX_VERSION "\n" : Help();
      std::fputs(text.c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : kFailure;
    }
  }
  try {
    return Dispatch(args);
  } catch (const Failure& failure) {
    // What a message quotes is escaped already; the same escaping over the
    // whole line (which leaves escaped text as it is) keeps every other
    // control character off the terminal too.
    std::fprintf(stderr, "sdk36 : %s\n", mosalix::gridfile::ShownName(failure.message).c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "sdk36 : Mémoire insuffisante.\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sdk36 : Erreur inattendue : %s\n", mosalix::gridfile::ShownName(e.what()).c_str());
  }
  return kFailure;
}
