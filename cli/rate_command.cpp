// sdk36 rate: the level of a grid by the techniques a person needs, or why it
// has none.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command.h"
#include "gridfile.h"
#include "rating.h"
#include "reports.h"

namespace mosalix::cli {
namespace {

// Exit statuses, as those of "check".
constexpr int kOne = 0, kSeveral = 3, kNone = 4, kUndecided = 5, kInterrupted = 130;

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
    options.timeout = ReadTimeout(read.Value("--timeout"));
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

std::string Text(const std::string& file, const puzzle::Rating& rating) {
  std::string out = "Grille : " + gridfile::ShownName(file) + "\n";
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
  return out + ",\"conflicts\":" + JsonConflicts(rating.conflicts) + "}\n";
}

int Rate(const std::vector<std::string>& args) {
  const Options options = Parse(args);
  gridfile::GridTexts texts{};
  const gridfile::LoadResult loaded = gridfile::ReadGridFile(options.file, texts);
  if (loaded.status != gridfile::LoadStatus::Complete) throw Failure{loaded.message};

  const std::atomic<bool>& interrupted = CatchInterrupt();
  search::Limits limits;
  limits.seconds = options.timeout;
  limits.stop = &interrupted;
  // A search that lasts shows its progress on a terminal, as "check" does.
  SearchProgressLine progress;
  limits.progress = [&progress](const search::Stats& stats) { progress.Show(stats); };
  const puzzle::Rating rating = puzzle::Rate(texts, limits);
  progress.Erase();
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
