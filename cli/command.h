// The command line of sdk36: the table of subcommands, the reader of their
// arguments, the exit statuses and the failure that ends a command.
//
// One table (Commands(), in commands.cpp) lists every subcommand with its
// operand, its options and its texts; it drives the dispatch, "--help", the
// reading of each command line, and the tests that hold the bash completion
// and the manual pages to it. A subcommand is one entry there and one handler
// in a file of its own (NAME_command.cpp).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace mosalix::cli {

// What sdk36 exits with; the same number means the same thing for every subcommand.
enum class ExitStatus : int {
  Success = 0,       // done; for solve, check and rate: the grid has exactly one solution
  Refused = 2,       // a refused command line or file, or a failed write: one French line on standard error
  Several = 3,       // the grid has several solutions
  NoSolution = 4,    // the grid has no solution, or givens that contradict each other
  Undecided = 5,     // the time limit came before the verdict
  Interrupted = 130, // Ctrl-C (128 + SIGINT, as a shell reports a process it ended)
};

// A failure reported as one French line "sdk36 : <message>" on standard
// error, with status Refused. Messages are sentences: a capital letter first,
// a full stop last; what they quote of the command line goes through Quoted.
struct Failure {
  std::string message;
};

// How an option's value is read; every option of a kind is read by the same code.
enum class ValueKind {
  None,     // a flag: no value
  Text,     // any text, checked by the subcommand itself
  File,     // a file name: not empty
  Seconds,  // a duration: see ReadSeconds
};

// One option of a subcommand.
struct Option {
  const char* name;     // as typed: "-o", "--timeout"
  ValueKind kind;
  const char* value;    // the value's placeholder in the synopsis ("SORTIE"); nullptr for a flag
  const char* help;     // French, one or more lines; the help aligns the later lines under the first
};

// The options several subcommands share, with one wording everywhere.
inline constexpr Option kTimeoutOption{"--timeout", ValueKind::Seconds, "SECONDES",
                                       "abandonne la recherche après ce temps : verdict « indécis »\n"
                                       "(aucune limite par défaut ; 2,5 ou 2.5, 1e3 s'écrivent aussi)"};
inline constexpr Option kThreadsOption{"--threads", ValueKind::Text, "N",
                                       "la recherche sur N cœurs (tous par défaut) ; la réponse\n"
                                       "est la même quel que soit N"};
// hint and explain: where the techniques of steps 1 to 4 are stuck, the
// forcing chains go on (the default); --no-chains stops there and leaves the
// rest to the search, as before the chains; --chains is still read, and
// changes nothing, for the scripts written when it had to be asked for.
inline constexpr Option kNoChainsOption{"--no-chains", ValueKind::None, nullptr,
                                        "sans les chaînes : là où les techniques des niveaux facile à expert sont\n"
                                        "bloquées, l'explication s'arrête et l'indice vient de la recherche"};
inline constexpr Option kChainsOption{"--chains", ValueKind::None, nullptr,
                                      "les chaînes, déjà employées par défaut (gardée pour les scripts) : là où\n"
                                      "les techniques des niveaux facile à expert sont bloquées, les chaînes de\n"
                                      "contradiction, de vérité puis dynamiques (une hypothèse suivie jusqu'à ses\n"
                                      "conséquences) au lieu de la recherche : toute grille à une seule solution est\n"
                                      "expliquée jusqu'au bout"};
inline constexpr Option kJsonOption{"--json", ValueKind::None, nullptr,
                                    "écrit les mêmes faits en un objet JSON, pour les scripts"};
// For a command that writes a grid with -o over the grid it reads: without it,
// an -o that is the input file (as a file, whatever the names) is refused.
inline constexpr Option kInPlaceOption{"--in-place", ValueKind::None, nullptr,
                                       "permet que SORTIE soit le fichier FICHIER lui-même,\n"
                                       "qui est alors remplacé (sans elle, c'est refusé)"};
// The booklet's own, for "pdf" and "generate --pdf".
inline constexpr Option kTitleOption{"--title", ValueKind::Text, "TITRE",
                                     "le titre en tête de chaque page du livret\n(« Sudoku 36 × 36 » par défaut)"};
inline constexpr Option kPaperOption{"--paper", ValueKind::Text, "a4|letter", "le format du papier du livret (a4 par défaut)"};
inline constexpr Option kByScoreOption{"--by-score", ValueKind::None, nullptr,
                                       "range les grilles par note (voir « rate »), de la plus facile à la\n"
                                       "plus difficile ; à note égale, dans l'ordre donné ; une grille\n"
                                       "sans niveau va à la fin"};

class Arguments;

// Whether hint and explain take the chains: yes, unless --no-chains; both
// options together are refused.
bool WithChains(const Arguments& arguments);

struct Command {
  const char* name;               // the word after "sdk36"
  const char* operand;            // the placeholder of its one operand ("FICHIER"); ending in "...", of one
                                  // operand or more ("FICHIER..."); nullptr: it takes none
  std::vector<Option> options;    // in the synopsis' order
  const char* description;        // French; follows "sdk36 NAME : " in the help
  std::string epilogue;           // French, after the options: progress display, exit status
  ExitStatus (*handler)(const Arguments& arguments);
};

// The subcommands, in the order of the help.
const std::vector<Command>& Commands();

// The table entry of `name`, or nullptr.
const Command* FindCommand(const std::string& name);

// "sdk36 NAME OPERAND [--option VALUE] ...": the synopsis the table gives a command.
std::string Synopsis(const Command& command);

// The help of every command, or of one: the synopses, then each command's
// description, options and epilogue.
std::string Help(const Command* only = nullptr);

// A command line read by its command's table entry. Reading refuses, in the
// order of the words: an unknown option, an option given twice, an option
// without its value, a value that is another option of the command (the
// value was forgotten), an empty file name, a duration that is not one; then
// a missing, empty or extra operand. "--" ends the options, so that what follows is
// an operand even when it starts with '-'; "-" alone is an operand.
class Arguments {
 public:
  Arguments(const Command& command, const std::vector<std::string>& words);

  bool Has(const std::string& name) const { return values_.count(name) != 0; }
  // The value of an option given; "" when it is absent.
  const std::string& Text(const std::string& name) const;
  // The seconds of a duration option (read as ReadSeconds reads them); 0 when it is absent.
  double Seconds(const std::string& name) const;
  // The operand of a command that takes one; the first of several.
  const std::string& Operand() const { return operands_.front(); }
  // Every operand, in order: one, or as many as were given to a command of several.
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  std::map<std::string, std::string> values_;  // option name -> value as typed ("" for a flag)
  std::map<std::string, double> seconds_;
  std::vector<std::string> operands_;
};

// Whether the command takes one operand or more (its placeholder ends in "...").
bool TakesSeveralOperands(const Command& command);

// A duration typed on the command line, in seconds: a decimal number with a
// point or a French comma and an optional exponent ("2,5", "90", "1e9"),
// greater than 0; no bound above (the search compares its clock with it, so
// a huge one is simply never reached). `option` names the option in the
// message of a refusal.
double ReadSeconds(const std::string& option, const std::string& text);

// An argument as messages quote it: « text », control characters and bytes
// that are not UTF-8 shown as \xNN (gridfile::ShownName), so that a message
// stays one plain line whatever the command line holds.
std::string Quoted(const std::string& argument);

// The one rule of every command whose table gives it "--in-place": an -o
// that leads to the file of its operand is refused, unless "--in-place" is
// given; "--in-place" without -o is refused too.
void CheckOutputApart(const Command& command, const Arguments& arguments);

// Writes `text` to standard output; a failed write is a Failure.
void Print(const std::string& text);

}  // namespace mosalix::cli
