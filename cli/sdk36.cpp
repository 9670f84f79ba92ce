// sdk36: Mosalix's grid tools without a window, for batch use, checks and
// benchmarks. The subcommands are those of the command table (Commands());
// "sdk36 --help" gathers their synopses and descriptions, "sdk36 NAME --help"
// gives one.
//
// Exit status: what the subcommand returns (ExitStatus), Refused with one
// line in French on standard error for a refused command line or input.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "command.h"
#include "gridfile.h"
#include "mosalix_version.h"

namespace {

using namespace mosalix::cli;

ExitStatus Dispatch(const std::vector<std::string>& args) {
  const Command* command = args.empty() ? nullptr : FindCommand(args[0]);
  for (const std::string& arg : args) {
    if (arg == "--") break;  // what follows is an operand, a file named "-h" included
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      Print(arg == "--version" ? "sdk36 (Mosalix) " MOSALIX_VERSION "\n" : Help(command));
      return ExitStatus::Success;
    }
  }
  if (args.empty()) throw Failure{"Commande manquante ; « sdk36 --help » décrit l'usage."};
  if (command == nullptr) throw Failure{"Commande inconnue " + Quoted(args[0]) + " ; « sdk36 --help » décrit l'usage."};
  const Arguments arguments(*command, {args.begin() + 1, args.end()});
  CheckOutputApart(*command, arguments);
  return command->handler(arguments);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is reported as a failed write, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  try {
    return static_cast<int>(Dispatch(args));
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
  return static_cast<int>(ExitStatus::Refused);
}
