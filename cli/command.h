// The pieces every sdk36 subcommand shares: its entry in the command table,
// the failure that ends it with status 2, and output to the terminal.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace mosalix::cli {

// Exit status of a refused command line or input file.
inline constexpr int kFailure = 2;

// A failure reported as one French line "sdk36 : <message>" on standard
// error, with exit status kFailure. Messages are sentences: a capital letter
// first, a full stop last; what they quote of the command line goes through
// Quoted.
struct Failure {
  std::string message;
};

struct Command {
  const char* name;   // the word after "sdk36"
  const char* usage;  // its synopsis, one or more lines, each starting with "sdk36 "
  const char* help;   // what it does, its options and exit status, in French
  int (*main)(const std::vector<std::string>& args);  // the arguments after the name
};

// The subcommands, in the order of the help text.
extern const Command kRunCommand;

// A subcommand's arguments once read: its options by name and its operands
// in order. Reading refuses an unknown option, an option given twice and an
// option without its value; "--" ends the options, so that what follows is an
// operand even when it starts with '-'; "-" alone is an operand.
struct Arguments {
  std::map<std::string, std::string> options;  // name -> value ("" for a flag)
  std::vector<std::string> operands;
  bool Has(const std::string& name) const { return options.count(name) != 0; }
  const std::string& Value(const std::string& name) const { return options.at(name); }
};

struct KnownOption {
  const char* name;  // as typed: "-o", "--timeout"
  bool takesValue;
};

Arguments ReadArguments(const std::vector<std::string>& args, std::initializer_list<KnownOption> known);

// An argument as messages quote it: « text », control characters and bytes
// that are not UTF-8 shown as \xNN (gridfile::ShownName), so that a message
// stays one plain line whatever the command line holds.
std::string Quoted(const std::string& argument);

// Writes `text` to standard output; a failed write is a Failure.
void Print(const std::string& text);

}  // namespace mosalix::cli
