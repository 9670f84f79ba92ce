#include "command.h"

#include <cstdio>

#include "gridfile.h"

namespace mosalix::cli {

Arguments ReadArguments(const std::vector<std::string>& args, std::initializer_list<KnownOption> known) {
  Arguments read;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      read.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const KnownOption* option = nullptr;
    for (const KnownOption& k : known) {
      if (arg == k.name) option = &k;
    }
    if (option == nullptr) throw Failure{"Option inconnue " + Quoted(arg) + "."};
    if (read.Has(arg)) throw Failure{"L'option " + Quoted(arg) + " est donnée deux fois."};
    std::string value;
    if (option->takesValue) {
      if (i + 1 == args.size()) throw Failure{"L'option " + Quoted(arg) + " attend une valeur."};
      value = args[++i];
    }
    read.options.emplace(arg, std::move(value));
  }
  return read;
}

std::string Quoted(const std::string& argument) { return "« " + gridfile::ShownName(argument) + " »"; }

void Print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw Failure{"Impossible d'écrire sur la sortie standard."};
  }
}

}  // namespace mosalix::cli
