#include "command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gridfile.h"

namespace mosalix::cli {

namespace {

const Option* FindOption(const Command& command, const std::string& name) {
  for (const Option& option : command.options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// The "--" that ends the options, listed in the help of a command with an operand.
const char kEndOfOptionsHelp[] = "fin des options : ce qui suit est le nom du fichier,\nmême s'il commence par « - »";
const char kEndOfOptionsHelpSeveral[] =
    "fin des options : ce qui suit sont des noms de fichiers,\nmême s'ils commencent par « - »";

// "--name VALUE" as the synopsis and the list of options show it.
std::string Head(const Option& option) {
  return option.value == nullptr ? option.name : std::string(option.name) + " " + option.value;
}

// The options of a command, one a paragraph: its head, then its help, the
// help's lines aligned on one column for the whole command.
std::string OptionList(const Command& command) {
  std::vector<std::pair<std::string, std::string>> items;
  for (const Option& option : command.options) items.emplace_back(Head(option), option.help);
  if (command.operand != nullptr) {
    items.emplace_back("--", TakesSeveralOperands(command) ? kEndOfOptionsHelpSeveral : kEndOfOptionsHelp);
  }
  std::size_t width = 0;
  for (const auto& item : items) width = std::max(width, item.first.size());  // heads are ASCII
  const std::string indent(2 + width + 2, ' ');
  std::string text;
  for (const auto& [head, help] : items) {
    text += "  " + head + std::string(width - head.size() + 2, ' ');
    for (std::size_t start = 0; start < std::string::npos;) {
      const std::size_t end = help.find('\n', start);
      if (start > 0) text += indent;
      text += help.substr(start, end == std::string::npos ? end : end - start) + "\n";
      start = end == std::string::npos ? end : end + 1;
    }
  }
  return text;
}

// What the help says of one command, after the synopses.
std::string Section(const Command& command) {
  return std::string("sdk36 ") + command.name + " : " + command.description + "\n" + OptionList(command) + "\n" +
         command.epilogue;
}

}  // namespace

const Command* FindCommand(const std::string& name) {
  for (const Command& command : Commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

std::string Synopsis(const Command& command) {
  std::string text = std::string("sdk36 ") + command.name;
  if (command.operand != nullptr) text += std::string(" ") + command.operand;
  for (const Option& option : command.options) text += " [" + Head(option) + "]";
  return text;
}

std::string Help(const Command* only) {
  if (only != nullptr) return "Usage : " + Synopsis(*only) + "\n\n" + Section(*only);
  std::string text;
  for (const Command& command : Commands()) text += (text.empty() ? "Usage : " : "        ") + Synopsis(command) + "\n";
  text += "        sdk36 --help\n";
  text += "        sdk36 --version\n";
  for (const Command& command : Commands()) text += "\n" + Section(command);
  return text;
}

Arguments::Arguments(const Command& command, const std::vector<std::string>& words) {
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      operands.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const Option* option = FindOption(command, word);
    if (option == nullptr) throw Failure{"Option inconnue " + Quoted(word) + "."};
    if (Has(word)) throw Failure{"L'option " + Quoted(word) + " est donnée deux fois."};
    std::string value;
    if (option->kind != ValueKind::None) {
      if (i + 1 == words.size()) throw Failure{"L'option " + Quoted(word) + " attend une valeur."};
      value = words[++i];
      // "--level --seed 1": the value was forgotten, not "--seed" meant as a level.
      if (FindOption(command, value) != nullptr) {
        throw Failure{"L'option " + Quoted(word) + " attend une valeur : " + Quoted(value) + " est une autre option."};
      }
      switch (option->kind) {
        case ValueKind::File:
          if (value.empty()) throw Failure{"L'option " + Quoted(word) + " attend un nom de fichier."};
          break;
        case ValueKind::Seconds:
          seconds_[word] = ReadSeconds(word, value);
          break;
        case ValueKind::None:
        case ValueKind::Text:
          break;
      }
    }
    values_.emplace(word, std::move(value));
  }
  if (command.operand == nullptr) {
    if (!operands.empty()) {
      throw Failure{std::string("La commande « ") + command.name + " » n'attend pas de fichier, " +
                    Quoted(operands[0]) + " est de trop."};
    }
    return;
  }
  if (operands.size() > 1 && !TakesSeveralOperands(command)) {
    throw Failure{"Un seul fichier est attendu, " + Quoted(operands[1]) + " est de trop."};
  }
  if (operands.empty() || operands[0].empty()) {
    throw Failure{std::string("La commande « ") + command.name + " » attend le nom d'un fichier de grille."};
  }
  for (const std::string& operand : operands) {
    if (operand.empty()) throw Failure{"Un nom de fichier de grille est vide."};
  }
  operands_ = std::move(operands);
}

bool TakesSeveralOperands(const Command& command) {
  const std::string operand = command.operand != nullptr ? command.operand : "";
  return operand.size() > 3 && operand.compare(operand.size() - 3, 3, "...") == 0;
}

const std::string& Arguments::Text(const std::string& name) const {
  static const std::string absent;
  const auto it = values_.find(name);
  return it == values_.end() ? absent : it->second;
}

double Arguments::Seconds(const std::string& name) const {
  const auto it = seconds_.find(name);
  return it == seconds_.end() ? 0 : it->second;
}

double ReadSeconds(const std::string& option, const std::string& text) {
  // Digits with one decimal point or comma, then an optional exponent: what
  // strtod takes besides ("inf", "nan", hexadecimal, a sign) is refused.
  std::size_t i = 0, digits = 0;
  const auto skipDigits = [&text, &i] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  digits += skipDigits();
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    ++i;
    digits += skipDigits();
  }
  bool plain = digits > 0;
  if (plain && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    plain = skipDigits() > 0;
  }
  std::string number = text;
  std::replace(number.begin(), number.end(), ',', '.');  // "2,5" as a French user types it
  // sdk36 keeps the C locale, whose decimal point strtod reads. A number too
  // large for a double reads as infinity: a limit never reached, as asked.
  const double value = plain && i == text.size() ? std::strtod(number.c_str(), nullptr) : 0;
  if (!(value > 0)) {
    throw Failure{"L'option " + Quoted(option) + " attend un nombre de secondes positif, pas " + Quoted(text) + "."};
  }
  return value;
}

void CheckOutputApart(const Command& command, const Arguments& arguments) {
  if (FindOption(command, kInPlaceOption.name) == nullptr) return;
  if (!arguments.Has("-o")) {
    if (arguments.Has(kInPlaceOption.name)) throw Failure{"L'option « --in-place » ne va qu'avec « -o »."};
    return;
  }
  if (arguments.Has(kInPlaceOption.name)) return;
  const std::string& output = arguments.Text("-o");
  for (const std::string& input : arguments.Operands()) {
    if (gridfile::SameTarget(output, input)) {
      throw Failure{"La sortie " + Quoted(output) + " remplacerait la grille lue " + Quoted(input) +
                    " : « --in-place » le permet."};
    }
  }
}

std::string Quoted(const std::string& argument) { return "« " + gridfile::ShownName(argument) + " »"; }

void Print(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    throw Failure{"Impossible d'écrire sur la sortie standard."};
  }
}

}  // namespace mosalix::cli
