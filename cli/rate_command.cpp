// sdk36 rate: the level of a grid by the techniques a person needs, or why it
// has none.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "gridfile.h"
#include "rating.h"

namespace mosalix::cli {
namespace {

// Exit statuses, as those of "check".
constexpr int kOne = 0, kSeveral = 3, kNone = 4, kUndecided = 5, kInterrupted = 130;

// Set by SIGINT; the search polls it and ends undecided.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
void OnInterrupt(int) { interrupted.store(true, std::memory_order_relaxed); }

struct Options {
  std::string file;
  bool json = false;
  double timeout = 0;  // seconds; 0: none
};

Options Parse(const std::vector<std::string>& args) {
  const Arguments read = ReadArguments(args, {{"--json", false}, {"--timeout", true}});
  Options options;
  options.json = read.Has("--json");
  if (read.Has("--timeout")) {
    const std::string& text = read.Value("--timeout");
    char* end = nullptr;
    const double seconds = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > 1e9) {
      throw Failure{"L'option « --timeout » attend un nombre de secondes positif, pas « " + text + " »."};
    }
    options.timeout = seconds;
  }
  if (read.operands.size() > 1) throw Failure{"Un seul fichier est attendu, « " + read.operands[1] + " » est de trop."};
  if (read.operands.empty() || read.operands[0].empty()) throw Failure{"La commande « rate » attend le nom d'un fichier de grille."};
  options.file = read.operands[0];
  return options;
}

// Characters of a UTF-8 text, for aligning columns.
std::size_t Utf8Length(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

std::string JsonCell(int n) {
  return "{\"row\":" + std::to_string(RowOf(n) + 1) + ",\"column\":" + std::to_string(ColumnOf(n) + 1) + "}";
}

std::string CellName(int n) {
  return "ligne " + std::to_string(RowOf(n) + 1) + ", colonne " + std::to_string(ColumnOf(n) + 1);
}

std::string UnitName(const search::Conflict& c) {
  switch (c.unit) {
    case search::UnitKind::Row: return "la ligne " + std::to_string(c.index + 1);
    case search::UnitKind::Column: return "la colonne " + std::to_string(c.index + 1);
    case search::UnitKind::Box: break;
  }
  return "le bloc " + std::to_string(c.index + 1);
}

// As "check" words it.
std::string ConflictSentence(const search::Conflict& c) {
  return "Le symbole « " + std::string(1, c.symbol) + " » figure deux fois dans " + UnitName(c) + " : " +
         CellName(c.first) + " et " + CellName(c.second) + ".";
}

// "1 234 567": thousands apart, as "check" writes them.
std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), " ");
  return digits;
}

const char* VerdictKey(puzzle::Verdict verdict) {
  switch (verdict) {
    case puzzle::Verdict::Proper: return "one";
    case puzzle::Verdict::Conflicts: return "conflicts";
    case puzzle::Verdict::None: return "none";
    case puzzle::Verdict::Several: return "several";
    case puzzle::Verdict::Undecided: return "undecided";
  }
  return "";
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (unsigned char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
      out += escaped;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out + "\"";
}

std::string Text(const std::string& file, const puzzle::Rating& rating) {
  std::string out = "Grille : " + file + "\n";
  out += "Données : " + std::to_string(rating.givens) + " cases remplies sur " + std::to_string(kCellCount) + ".\n";
  switch (rating.verdict) {
    case puzzle::Verdict::Conflicts:
      out += "Conflits entre les données : " + std::to_string(rating.conflicts.size()) + ".\n";
      for (const search::Conflict& c : rating.conflicts) out += "  " + ConflictSentence(c) + "\n";
      return out + "Pas de niveau : des données se contredisent.\n";
    case puzzle::Verdict::None:
      return out + "Verdict : aucune solution.\nPas de niveau : la grille n'a aucune solution.\n";
    case puzzle::Verdict::Several:
      return out + "Verdict : plusieurs solutions.\nPas de niveau : la grille a plusieurs solutions.\n";
    case puzzle::Verdict::Undecided:
      return out + "Verdict : indécis.\nPas de niveau : la recherche s'est arrêtée avant de conclure.\n";
    case puzzle::Verdict::Proper:
      break;
  }
  out += "Verdict : une seule solution.\n";
  out += "Niveau : " + std::string(puzzle::LevelName(rating.level)) + ".\n";
  out += "Techniques (nombre d'applications) :\n";
  std::size_t width = 0;
  for (int t = 0; t < puzzle::kTechniqueCount; ++t) {
    width = std::max(width, Utf8Length(puzzle::TechniqueLabel(static_cast<puzzle::Technique>(t))));
  }
  for (int t = 0; t < puzzle::kTechniqueCount; ++t) {
    const std::string label = puzzle::TechniqueLabel(static_cast<puzzle::Technique>(t));
    out += "  " + label + std::string(width - Utf8Length(label), ' ') + "  " + std::to_string(rating.counts[t]) + "\n";
  }
  if (rating.leftByTechniques > 0) {
    out += "Cases laissées vides par les techniques : " + std::to_string(rating.leftByTechniques) + ".\n";
  }
  return out;
}

std::string Json(const std::string& file, const puzzle::Rating& rating) {
  std::string out = "{\"file\":" + JsonString(file) + ",\"givens\":" + std::to_string(rating.givens) +
                    ",\"verdict\":\"" + VerdictKey(rating.verdict) + "\",\"level\":";
  out += rating.verdict == puzzle::Verdict::Proper ? JsonString(puzzle::LevelName(rating.level)) : "null";
  out += ",\"step\":";
  out += rating.verdict == puzzle::Verdict::Proper ? std::to_string(static_cast<int>(rating.level)) : "null";
  out += ",\"techniques\":";
  if (rating.verdict == puzzle::Verdict::Proper) {
    out += "{";
    for (int t = 0; t < puzzle::kTechniqueCount; ++t) {
      out += std::string(t ? "," : "") + "\"" + puzzle::TechniqueKey(static_cast<puzzle::Technique>(t)) +
             "\":" + std::to_string(rating.counts[t]);
    }
    out += "},\"left_by_techniques\":" + std::to_string(rating.leftByTechniques);
  } else {
    out += "null";
  }
  out += ",\"conflicts\":[";
  for (std::size_t i = 0; i < rating.conflicts.size(); ++i) {
    const search::Conflict& c = rating.conflicts[i];
    const char* unit = c.unit == search::UnitKind::Row ? "row" : c.unit == search::UnitKind::Column ? "column" : "box";
    out += std::string(i ? "," : "") + "{\"unit\":\"" + unit + "\",\"index\":" + std::to_string(c.index + 1) +
           ",\"symbol\":\"" + std::string(1, c.symbol) + "\",\"cells\":[" + JsonCell(c.first) + "," +
           JsonCell(c.second) + "]}";
  }
  return out + "]}\n";
}

int Rate(const std::vector<std::string>& args) {
  const Options options = Parse(args);
  gridfile::GridTexts texts{};
  const gridfile::LoadResult loaded = gridfile::ReadGridFile(options.file, texts);
  if (loaded.status != gridfile::LoadStatus::Complete) throw Failure{loaded.message};

  interrupted.store(false);
  // The handler stays until the process ends: a Ctrl-C while the report is
  // written lets it finish.
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  search::Limits limits;
  limits.seconds = options.timeout;
  limits.stop = &interrupted;
  // A search that lasts shows its progress on a terminal, as "check" does.
  const bool terminal = isatty(STDERR_FILENO) == 1;
  bool shown = false;
  if (terminal) {
    limits.progress = [&shown](const search::Stats& stats) {
      if (stats.seconds < 1) return;
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f", stats.seconds);
      std::string text = seconds;
      text[text.find('.')] = ',';
      std::fprintf(stderr, "\rRecherche en cours : %s s, %s conflits (Ctrl-C pour arrêter)\033[K", text.c_str(),
                   Grouped(stats.conflicts).c_str());
      std::fflush(stderr);
      shown = true;
    };
  }
  const puzzle::Rating rating = puzzle::Rate(texts, limits);
  if (shown) std::fputs("\r\033[K", stderr);
  if (interrupted.load() && rating.verdict == puzzle::Verdict::Undecided) {
    std::fputs("Évaluation interrompue (Ctrl-C) : rien n'a été écrit.\n", stderr);
    return kInterrupted;
  }

  Print(options.json ? Json(options.file, rating) : Text(options.file, rating));
  switch (rating.verdict) {
    case puzzle::Verdict::Proper: return kOne;
    case puzzle::Verdict::Several: return kSeveral;
    case puzzle::Verdict::Conflicts:
    case puzzle::Verdict::None: return kNone;
    case puzzle::Verdict::Undecided: return kUndecided;
  }
  return kUndecided;
}

}  // namespace

extern const Command kRateCommand;  // listed in sdk36.cpp
const Command kRateCommand{
    "rate",
    "sdk36 rate FICHIER [--timeout SECONDES] [--json]\n",
    "sdk36 rate : évalue la difficulté de la grille du fichier FICHIER (format .sdk) d'après les\n"
    "techniques qu'il faut pour la finir, appliquées de la plus simple à la plus difficile, la\n"
    "plus simple qui s'applique d'abord, et écrit le nombre de données (cases remplies), le\n"
    "nombre d'applications de chaque technique et le niveau :\n"
    "  facile      les candidats uniques et les singletons cachés suffisent (ceux de la\n"
    "              « Solution » de la fenêtre, qui remplit alors la grille) ;\n"
    "  moyen       il faut aussi les candidats bloqués (pointage, réclamation) ;\n"
    "  difficile   il faut aussi les paires et triplets, nus ou cachés ;\n"
    "  extrême     ces techniques ne suffisent pas : il faut une recherche.\n"
    "Une grille dont les données se contredisent, sans solution ou à plusieurs solutions\n"
    "n'a pas de niveau : le rapport dit pourquoi.\n"
    "\n"
    "  --timeout SECONDES  arrête la recherche après ce temps (verdict « indécis »)\n"
    "  --json              les mêmes faits en un objet JSON\n"
    "\n"
    "Code de sortie : 0 une seule solution, 3 plusieurs solutions, 4 aucune solution ou des\n"
    "données qui se contredisent, 5 indécis, 130 interrompu par Ctrl-C, 2 en cas d'erreur.\n",
    Rate};

}  // namespace mosalix::cli
