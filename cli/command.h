// The pieces every sdk36 subcommand shares: its entry in the command table,
// the failure that ends it with status 2, and output to the terminal.
#pragma once

#include <string>
#include <vector>

namespace mosalix::cli {

// Exit status of a refused command line or input file.
inline constexpr int kFailure = 2;

// A failure reported as one French line "sdk36 : <message>" on standard
// error, with exit status kFailure.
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

// `text` on one terminal line: line breaks and tabs become spaces.
std::string OneLine(std::string text);

// Writes `text` to standard output; a failed write is a Failure.
void Print(const std::string& text);

}  // namespace mosalix::cli
