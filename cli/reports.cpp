#include "reports.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game_file.h"
#include "geometry.h"
#include "memory_grid.h"
#include "symbols.h"

namespace mosalix::cli {

namespace {

std::atomic<bool> interruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

extern "C" void OnInterrupt(int) { interruptRequested.store(true, std::memory_order_relaxed); }

// "\"row\":5,\"column\":12" of a cell index.
std::string JsonPlace(int cell) {
  return "\"row\":" + std::to_string(CellRow(cell) + 1) + ",\"column\":" + std::to_string(CellColumn(cell) + 1);
}

// "{\"row\":5,\"column\":12}" of a cell index.
std::string JsonCell(int cell) { return "{" + JsonPlace(cell) + "}"; }

// Characters of a UTF-8 text, for aligning columns.
std::size_t Utf8Length(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

// "4K": the symbols of a mask, in alphabet order.
std::string SymbolsOf(Mask m) {
  std::string text;
  for (const int s : SetBits(m)) text += IndexSymbolChar(s);
  return text;
}

const char* RoleKey(puzzle::CellRole role) {
  switch (role) {
    case puzzle::CellRole::Pattern: return "pattern";
    case puzzle::CellRole::Target: return "target";
    case puzzle::CellRole::Placement: break;
  }
  return "placement";
}

const char* ChainRoleKey(puzzle::ChainRole role) {
  switch (role) {
    case puzzle::ChainRole::Link: return "link";
    case puzzle::ChainRole::Assumption: return "assumption";
    case puzzle::ChainRole::Placed: return "placed";
    case puzzle::ChainRole::Struck: return "struck";
    case puzzle::ChainRole::Nested: return "nested";
    case puzzle::ChainRole::Contradiction: return "contradiction";
    case puzzle::ChainRole::Result: break;
  }
  return "result";
}

const char* LevelOf(puzzle::Technique technique) {
  return puzzle::LevelName(static_cast<puzzle::Level>(puzzle::StepOf(technique)));
}

// The nodes of a chain in order: each cell and symbol; the nodes of forcing
// chains with their role, their branch, their unit and, for a nested strike,
// its chain's index in "nested".
std::string JsonChain(const std::vector<puzzle::ChainNode>& chain) {
  std::string out = "[";
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const puzzle::ChainNode& n = chain[i];
    out += std::string(i ? "," : "") + "{" + JsonPlace(n.cell) + ",\"symbol\":" +
           (n.symbol >= 0 ? std::string("\"") + IndexSymbolChar(n.symbol) + "\"" : std::string("null"));
    if (n.role != puzzle::ChainRole::Link) {
      out += ",\"role\":\"" + std::string(ChainRoleKey(n.role)) + "\",\"branch\":" + std::to_string(n.branch) + ",\"unit\":" +
             (n.unit >= 0 ? "{\"kind\":\"" + std::string(words::UnitKey(KindOf(n.unit))) + "\",\"index\":" +
                                std::to_string(IndexInKind(n.unit) + 1) + "}"
                          : std::string("null"));
    }
    if (n.inner >= 0) out += ",\"inner\":" + std::to_string(n.inner);
    out += "}";
  }
  return out + "]";
}

}  // namespace

gridfile::GridTexts ReadGrid(const std::string& file) {
  gridfile::GridTexts texts{};
  const gridfile::LoadResult loaded = gridfile::ReadGridFile(file, texts);
  if (loaded.status != gridfile::LoadStatus::Complete) throw Failure{loaded.message};
  return texts;
}

void StoreGrid(const std::string& path, const CellTexts& cells) {
  const gridfile::StoreResult stored = gridfile::Store(path, cells);
  if (stored.status != gridfile::StoreStatus::Complete) throw Failure{stored.message};
}

int GridInput::Givens() const {
  int n = 0;
  for (char ch : position.givens) n += ch != '\0';
  return n;
}

int GridInput::Entries() const {
  int n = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell);
    n += position.cells[at] != '\0' && position.givens[at] == '\0';
  }
  return n;
}

int GridInput::Struck() const {
  int n = 0;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell);
    if (position.cells[at] == '\0') n += BitCount(position.struck[at] & kFullMask);
  }
  return n;
}

GridInput ReadInput(const std::string& file) {
  GridInput input;
  struct stat st {};
  const bool whole = game::IsGameFileName(file) || (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  if (!whole) {
    input.state.cells = input.position.givens = input.position.cells = ReadGrid(file);
    return input;
  }
  std::string error;
  std::optional<game::GameFileRead> read = game::LoadGameFile(file, error);
  if (!read) throw Failure{error};
  input.state = std::move(read->state);
  input.position.cells = input.state.cells;
  input.game = read->version > 0;
  // What a game file holds that cannot be read is said; of a grid file, what
  // follows its grid is not looked at, as ReadGrid has it, unless its name
  // says that it is a game.
  if (input.game || game::IsGameFileName(file)) {
    for (const std::string& sentence : read->leftOut) {
      std::fputs(("sdk36 : " + Quoted(file) + " : " + sentence + "\n").c_str(), stderr);
    }
  }
  if (!input.game) {
    input.state = game::GameState();
    input.state.cells = input.position.givens = input.position.cells;
    return input;
  }
  bool puzzle = false;
  for (char ch : input.state.givens) puzzle = puzzle || ch != '\0';
  input.position.givens = puzzle ? input.state.givens : input.state.cells;
  input.position.struck = input.state.struck;
  return input;
}

std::vector<int> WrongEntries(const GridInput& input, const Cells& solution) {
  std::vector<int> wrong;
  for (int cell = 0; cell < kCellCount; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell);
    const char ch = input.position.cells[at];
    if (ch != '\0' && input.position.givens[at] == '\0' && ch != solution[at]) wrong.push_back(cell);
  }
  return wrong;
}

void StoreResult(const std::string& path, const game::GameState& state) {
  if (game::IsGameFileName(path)) {
    std::string error;
    if (!game::SaveGameFile(path, state, error)) throw Failure{error};
    return;
  }
  MemoryGrid grid;
  gridfile::FillCells(state.cells, grid);
  StoreGrid(path, grid);
}

std::string GameHeading(const GridInput& input) {
  if (!input.game) return {};
  const int entries = input.Entries(), struck = input.Struck();
  return "Partie : " + std::to_string(entries) + " " + Agreed(static_cast<std::uint64_t>(entries), "entrée", "entrées") +
         " (cases remplies depuis les données), " + std::to_string(struck) + " " +
         Agreed(static_cast<std::uint64_t>(struck), "candidat barré", "candidats barrés") + ".\n";
}

std::string WrongEntriesLine(const std::vector<int>& wrong) {
  if (wrong.empty()) return "Entrées fausses : aucune.\n";
  std::string cells;
  for (std::size_t i = 0; i < wrong.size(); ++i) cells += (i ? ", " : "") + puzzle::CellLabel(wrong[i]);
  return "Entrées fausses : " + std::to_string(wrong.size()) + " (" + cells + ").\n";
}

std::string JsonGame(const GridInput& input, const std::vector<int>* wrong) {
  if (!input.game) return {};
  std::string out = ",\"game\":{\"entries\":" + std::to_string(input.Entries()) +
                    ",\"struck\":" + std::to_string(input.Struck()) + ",\"wrong\":";
  if (wrong == nullptr) return out + "null}";
  out += "[";
  for (std::size_t i = 0; i < wrong->size(); ++i) out += std::string(i ? "," : "") + "{" + JsonPlace((*wrong)[i]) + "}";
  return out + "]}";
}

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string TimeLimit(double seconds) { return Seconds(seconds, seconds < 10 ? 1 : 0); }

std::string GridHeading(const std::string& file, int givens) {
  return "Grille : " + gridfile::ShownName(file) + "\nDonnées : " + std::to_string(givens) + " " +
         Agreed(static_cast<std::uint64_t>(givens), "case remplie", "cases remplies") + " sur " +
         std::to_string(kCellCount) + ".\n";
}

std::string ConflictLines(const std::vector<search::Conflict>& conflicts) {
  std::string text;
  for (const search::Conflict& c : conflicts) text += "  " + words::ConflictSentence(c) + "\n";
  return text;
}

std::string ConflictReport(const std::vector<search::Conflict>& conflicts) {
  if (conflicts.empty()) return "Conflits entre les données : aucun.\n";
  return "Conflits entre les données : " + std::to_string(conflicts.size()) + ".\n" + ConflictLines(conflicts);
}

std::string VerdictLines(search::Verdict verdict, const std::vector<search::Conflict>& conflicts) {
  if (verdict == search::Verdict::Conflicts) return ConflictReport(conflicts);
  return std::string("Verdict : ") + VerdictWords(verdict) + ".\n";
}

std::string Grouped(std::uint64_t value) {
  std::string digits = std::to_string(value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), " ");
  return digits;
}

std::string Decimal(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  for (char& ch : out) {
    if (ch == '.') ch = ',';
  }
  return out;
}

std::string Seconds(double seconds, int decimals) { return Decimal(seconds, decimals) + " s"; }

ExitStatus VerdictStatus(search::Verdict verdict) {
  switch (verdict) {
    case search::Verdict::Conflicts:
    case search::Verdict::None: return ExitStatus::NoSolution;
    case search::Verdict::One: return ExitStatus::Success;
    case search::Verdict::Several: return ExitStatus::Several;
    case search::Verdict::Undecided: break;
  }
  return ExitStatus::Undecided;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
      ++i;
    } else if (b < 0x20 || b == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
      ++i;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
    } else {
      // The length of a well-formed sequence starting here, or 0.
      std::size_t length = 0;
      if (b >= 0xC2 && b <= 0xDF) length = 2;
      else if (b >= 0xE0 && b <= 0xEF) length = 3;
      else if (b >= 0xF0 && b <= 0xF4) length = 4;
      bool ok = length != 0 && i + length <= n;
      for (std::size_t k = 1; ok && k < length; ++k) ok = (p[i + k] & 0xC0) == 0x80;
      if (ok && length == 3) {
        const unsigned char c = p[i + 1];
        ok = !(b == 0xE0 && c < 0xA0) && !(b == 0xED && c > 0x9F);  // overlong, surrogates
      }
      if (ok && length == 4) {
        const unsigned char c = p[i + 1];
        ok = !(b == 0xF0 && c < 0x90) && !(b == 0xF4 && c > 0x8F);  // overlong, beyond U+10FFFF
      }
      if (ok) {
        out.append(text, i, length);
        i += length;
      } else {
        out += "\\ufffd";
        ++i;
      }
    }
  }
  return out + "\"";
}

std::string JsonConflicts(const std::vector<search::Conflict>& conflicts) {
  std::string json = "[";
  for (std::size_t i = 0; i < conflicts.size(); ++i) {
    const search::Conflict& c = conflicts[i];
    if (i > 0) json += ",";
    json += std::string("{\"unit\":\"") + words::UnitKey(c.unit) + "\",\"index\":" + std::to_string(c.index + 1) +
            ",\"symbol\":\"" + c.symbol + "\",\"cells\":[" + JsonCell(c.first) + "," + JsonCell(c.second) + "]}";
  }
  return json + "]";
}

ProgressLine::ProgressLine() : enabled_(isatty(STDERR_FILENO) == 1), start_(Clock::now()), last_(start_) {}

double ProgressLine::Elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

void ProgressLine::Show(const std::string& what) {
  const Clock::time_point now = Clock::now();
  if (!enabled_ || now - start_ < std::chrono::seconds(1) || (shown_ && now - last_ < std::chrono::milliseconds(100))) {
    return;
  }
  last_ = now;
  std::fprintf(stderr, "\r%s (Ctrl-C pour arrêter)\033[K", what.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressLine::Erase() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

ExitStatus ReportInterrupted(const std::string& task) {
  std::fputs((task + " interrompue (Ctrl-C) : rien n'a été écrit.\n").c_str(), stderr);
  return ExitStatus::Interrupted;
}

const std::atomic<bool>& CatchInterrupt() {
  interruptRequested.store(false);
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  return interruptRequested;
}

int SearchThreads(const Arguments& arguments) {
  if (!arguments.Has("--threads")) return search::PortfolioThreads(0);
  const std::string& text = arguments.Text("--threads");
  int threads = 0;
  const bool digits = !text.empty() && text.size() <= 4 &&
                      text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) threads = std::atoi(text.c_str());
  if (threads < 1 || threads > 1024) {
    throw Failure{"L'option « --threads » attend un nombre de cœurs, un entier de 1 à 1024, pas " + Quoted(text) +
                  "."};
  }
  return threads;
}

WatchedSearch::WatchedSearch(double timeout, int threads) : interrupted_(&CatchInterrupt()) {
  limits_.seconds = timeout;
  limits_.threads = threads;
  limits_.stop = interrupted_;
  limits_.progress = [this](const search::Stats& stats) {
    progress_.Show("Recherche en cours : " + Seconds(progress_.Elapsed(), 1) + ", " + Grouped(stats.conflicts) + " " +
                   Agreed(stats.conflicts, "conflit", "conflits"));
  };
}

std::string TechniqueLines(const puzzle::Counts& counts, bool all) {
  std::size_t width = 0;
  for (int t = 0; t < puzzle::kTechniqueCount; ++t) {
    if (all || counts[t] > 0) width = std::max(width, Utf8Length(puzzle::TechniqueLabel(static_cast<puzzle::Technique>(t))));
  }
  std::string text;
  for (int t = 0; t < puzzle::kTechniqueCount; ++t) {
    if (!all && counts[t] == 0) continue;
    const std::string label = puzzle::TechniqueLabel(static_cast<puzzle::Technique>(t));
    text += "  " + label + std::string(width - Utf8Length(label), ' ') + "  " + std::to_string(counts[t]) + "\n";
  }
  return text;
}

std::string ChainProgress(puzzle::Technique technique, int depth, int done, int total) {
  std::string label = puzzle::TechniqueLabel(technique);
  label[0] = 'c';  // "Chaîne" within the line
  if (depth > 0) label += " (profondeur " + std::to_string(depth) + ")";
  return label + ", " + std::to_string(done) + " " + Agreed(static_cast<std::uint64_t>(done), "candidat", "candidats") + " sur " +
         std::to_string(total);
}

std::string TechniqueWithLevel(puzzle::Technique technique) {
  return std::string(puzzle::TechniqueLabel(technique)) + ", niveau " + LevelOf(technique);
}

std::string StepCellLines(const puzzle::Step& step) {
  std::string text;
  for (const puzzle::StepCell& c : step.cells) {
    std::vector<std::string> what;
    if (c.pattern != 0 && c.placed < 0) what.push_back("motif " + puzzle::SymbolList(c.pattern));
    if (c.struck != 0) what.push_back("retire " + puzzle::SymbolList(c.struck));
    if (c.placed >= 0) what.push_back(std::string("place ") + IndexSymbolChar(c.placed));
    const std::string label = puzzle::CellLabel(c.cell);
    text += "  " + label + std::string(label.size() < 8 ? 8 - label.size() : 1, ' ') + what.front() +
            (what.size() > 1 ? " ; " + what.back() : "") + "\n";
  }
  return text;
}

std::string JsonTechniques(const puzzle::Counts& counts) {
  std::string out = "{";
  for (int t = 0; t < puzzle::kTechniqueCount; ++t) {
    out += std::string(t ? "," : "") + "\"" + puzzle::TechniqueKey(static_cast<puzzle::Technique>(t)) +
           "\":" + std::to_string(counts[t]);
  }
  return out + "}";
}

std::string JsonStep(const puzzle::Step& step) {
  std::string out = "{\"technique\":\"" + std::string(puzzle::TechniqueKey(step.technique)) +
                    "\",\"label\":" + JsonString(puzzle::TechniqueLabel(step.technique)) +
                    ",\"level\":" + JsonString(LevelOf(step.technique)) + ",\"sentence\":" + JsonString(step.sentence) +
                    ",\"symbols\":\"" + SymbolsOf(step.symbols) + "\",\"units\":[";
  for (std::size_t i = 0; i < step.units.size(); ++i) {
    out += std::string(i ? "," : "") + "{\"kind\":\"" + words::UnitKey(KindOf(step.units[i])) +
           "\",\"index\":" + std::to_string(IndexInKind(step.units[i]) + 1) + "}";
  }
  out += "],\"cells\":[";
  for (std::size_t i = 0; i < step.cells.size(); ++i) {
    const puzzle::StepCell& c = step.cells[i];
    out += std::string(i ? "," : "") + "{" + JsonPlace(c.cell) + ",\"role\":\"" + RoleKey(c.Role()) +
           "\",\"pattern\":\"" + SymbolsOf(c.pattern) + "\",\"struck\":\"" + SymbolsOf(c.struck) + "\",\"placed\":" +
           (c.placed >= 0 ? std::string("\"") + IndexSymbolChar(c.placed) + "\"" : std::string("null")) + "}";
  }
  out += "],\"chain\":" + JsonChain(step.chain);
  // Dynamic chains: the chain of each nested strike, by its "inner".
  if (!step.nested.empty()) {
    out += ",\"nested\":[";
    for (std::size_t k = 0; k < step.nested.size(); ++k) out += std::string(k ? "," : "") + JsonChain(step.nested[k]);
    out += "]";
  }
  return out + "}";
}

}  // namespace mosalix::cli
