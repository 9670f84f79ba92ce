// The complete solver against the `cadical` program, grid by grid.
//
// For every grid of the bench folder: our CountSolutions in-process (the
// median of up to five runs while they stay short), then what a user of a SAT
// solver does with the plain CNF encoding: encode, write the file, run
// cadical, read the model, add the blocking clause, run it again (each call
// with a wall-clock limit; past it the grid is "undecided" for cadical). Then
// the peak resident memory of a `sdk36 solve` process on the grid.
//
//   bench_search [--grids DIR] [--cadical-limit S] [--no-cadical] [--no-rss] [NAME...]
#include <fcntl.h>
#include <time.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cnf.h"
#include "gridfile.h"
#include "search.h"
#include "words.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using namespace mosalix::search;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor time of the calling thread, in seconds.
double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Spawned {
  int status = -1;          // exit status, -1 when it did not exit normally
  long maxRssKiB = 0;
};

// Runs `argv` with standard output into `outPath` ("" for /dev/null) and
// standard error to /dev/null; waits for it.
Spawned Spawn(std::vector<std::string> argv, const std::string& outPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.empty() ? "/dev/null" : outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  Spawned result;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.maxRssKiB = usage.ru_maxrss;
  return result;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CadicalResult {
  Verdict verdict = Verdict::Undecided;
  double seconds = 0;
  double first = 0, second = 0;  // the two calls, encoding and writing included
  bool broken = false;           // a model that is not a solution, or a failed run
};

// One call: encode with `extra`, write, run, read. Returns the exit status
// (10 sat, 20 unsat, 0 unknown) and the model's grid when sat.
int CadicalCall(const Cells& givens, const std::vector<Clause>& extra, CnfForm form, double limit,
                const fs::path& dir, std::optional<Cells>& model) {
  const fs::path cnf = dir / "grid.cnf", out = dir / "cadical.out";
  {
    const std::string text = DimacsCnf(givens, extra, form);
    std::FILE* f = std::fopen(cnf.c_str(), "wb");
    if (f == nullptr) return -1;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) return -1;
  }
  const long whole = std::lround(std::ceil(limit));
  const Spawned run = Spawn({"cadical", "-q", "-t", std::to_string(whole), cnf.string()}, out.string());
  if (run.status == 10) model = DecodeModel(ParseDimacsModel(ReadAll(out)), givens);
  return run.status;
}

CadicalResult RunCadical(const Cells& givens, CnfForm form, double limit, const fs::path& dir) {
  CadicalResult result;
  const auto start = Clock::now();
  std::optional<Cells> model;
  const int first = CadicalCall(givens, {}, form, limit, dir, model);
  result.first = Since(start);
  if (first == 20) {
    result.verdict = Verdict::None;
  } else if (first == 10) {
    if (!model || !IsSolution(givens, *model)) {
      result.broken = true;
    } else {
      const auto second = Clock::now();
      std::optional<Cells> other;
      const int again = CadicalCall(givens, {BlockingClause(givens, *model)}, form, limit, dir, other);
      result.second = Since(second);
      if (again == 20) {
        result.verdict = Verdict::One;
      } else if (again == 10) {
        result.verdict = Verdict::Several;
        if (!other || !IsSolution(givens, *other) || *other == *model) result.broken = true;
      } else if (again != 0) {
        result.broken = true;
      }
    }
  } else if (first != 0) {
    result.broken = true;
  }
  result.seconds = Since(start);
  return result;
}

std::string Kind(const std::string& name) {
  const std::size_t dash = name.rfind('-');
  return dash == std::string::npos ? name : name.substr(0, dash);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

// Figures of one reference over the set.
struct Reference {
  const char* name;
  CnfForm form;
  std::map<std::string, std::vector<double>> ratiosByKind;
  std::vector<double> ratios;
  bool agree = true, noneSlower = true;
};

// The peak resident memory of `command`, in KiB, as wait4 reports it. The
// command is started from a fresh copy of this program: a child started by a
// large process inherits that process's peak as its own starting figure.
long PeakRssKiB(const std::vector<std::string>& command) {
  std::vector<std::string> helper{"/proc/self/exe", "--peak-rss-of"};
  helper.insert(helper.end(), command.begin(), command.end());
  const std::string out = (fs::temp_directory_path() / ("bench-search-rss-" + std::to_string(getpid()))).string();
  Spawn(helper, out);
  const long kib = std::atol(ReadAll(out).c_str());
  std::remove(out.c_str());
  return kib;
}

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--peak-rss-of") {
    const Spawned run = Spawn(std::vector<std::string>(argv + 2, argv + argc), "");
    std::printf("%ld\n", run.maxRssKiB);
    return 0;
  }
  fs::path grids = MOSALIX_BENCH_GRID_DIR;
  double cadicalLimit = 60;
  double ourLimit = 0;
  std::uint64_t ourBudget = 0;
  bool cadical = true, rss = true, pruned = true;
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--grids" && i + 1 < argc) grids = argv[++i];
    else if (arg == "--cadical-limit" && i + 1 < argc) cadicalLimit = std::atof(argv[++i]);
    else if (arg == "--our-limit" && i + 1 < argc) ourLimit = std::atof(argv[++i]);
    else if (arg == "--our-budget" && i + 1 < argc) ourBudget = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--no-cadical") cadical = false;
    else if (arg == "--no-pruned") pruned = false;
    else if (arg == "--no-rss") rss = false;
    else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr,
                   "usage: bench_search [--grids DIR] [--cadical-limit S] [--our-limit S] [--no-cadical] [--no-pruned] "
                   "[--no-rss] [NAME...]\n");
      return 2;
    } else only.push_back(arg);
  }
  const std::string sdk36 = SDK36_PATH;
  if (sdk36.empty()) rss = false;

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(grids)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".sdk" || name.find(".solution.") != std::string::npos) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), entry.path().stem().string()) == only.end()) continue;
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  std::string pattern = (fs::temp_directory_path() / "bench-search-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path dir = pattern;

  std::vector<Reference> references;
  if (cadical) {
    references.push_back({"cadical, plain CNF", CnfForm::Plain, {}, {}});
    if (pruned) references.push_back({"cadical, pruned CNF", CnfForm::Pruned, {}, {}});
  }
  std::printf("times in ms; cadical: seconds of its first call + its second call (encoding and writing included),\n"
              "its verdict, and its time over ours; '>' when it did not decide within %.0f s per call\n\n",
              cadicalLimit);
  std::printf("%-14s %6s %10s %10s %-9s %8s %9s", "grid", "givens", "ours", "ours cpu", "verdict", "decisions",
              "conflicts");
  for (const Reference& r : references) std::printf(" | %-38s", r.name);
  std::printf(" | %8s\n", "RSS, KiB");

  double worstUnique = 0;
  long worstRss = 0;
  for (const fs::path& file : files) {
    gridfile::GridTexts texts{};
    const gridfile::LoadResult loaded = gridfile::ReadGridFile(file.string(), texts);
    if (loaded.status != gridfile::LoadStatus::Complete) {
      std::fprintf(stderr, "%s\n", loaded.message.c_str());
      continue;
    }
    Cells givens{};
    std::copy(texts.begin(), texts.end(), givens.begin());
    const int givenCount = static_cast<int>(kCellCount - std::count(givens.begin(), givens.end(), '\0'));
    const std::string name = file.stem().string();

    // Ours: the median of up to five runs while they stay short.
    std::vector<double> times, cpuTimes;
    Outcome ours;
    double spent = 0;
    while (times.size() < 5 && (times.empty() || spent < 0.5)) {
      const auto start = Clock::now();
      const double cpuStart = ThreadCpu();
      Limits limits;
      limits.seconds = ourLimit;
      limits.conflicts = ourBudget;
      ours = CountSolutions(givens, limits);
      times.push_back(Since(start));
      cpuTimes.push_back(ThreadCpu() - cpuStart);
      spent += times.back();
    }
    const double oursSeconds = Median(times);
    if (Kind(name) == "unique") worstUnique = std::max(worstUnique, oursSeconds);
    std::printf("%-14s %6d %10.3f %10.3f %-9s %8llu %9llu", name.c_str(), givenCount, oursSeconds * 1000,
                Median(cpuTimes) * 1000, words::VerdictKey(ours.verdict), static_cast<unsigned long long>(ours.stats.decisions),
                static_cast<unsigned long long>(ours.stats.conflicts));
    std::fflush(stdout);

    for (Reference& r : references) {
      const CadicalResult theirs = RunCadical(givens, r.form, cadicalLimit, dir);
      const bool agree = !theirs.broken && (theirs.verdict == Verdict::Undecided || theirs.verdict == ours.verdict);
      r.agree = r.agree && agree;
      const double ratio = theirs.seconds / oursSeconds;
      r.ratios.push_back(ratio);
      r.ratiosByKind[Kind(name)].push_back(ratio);
      if (ratio < 1) r.noneSlower = false;
      char cell[96];
      std::snprintf(cell, sizeof cell, "%s%.2f + %.2f %s %.1f%s", theirs.verdict == Verdict::Undecided ? ">" : "",
                    theirs.first, theirs.second, words::VerdictKey(theirs.verdict), ratio,
                    agree ? "" : (theirs.broken ? " BROKEN" : " DISAGREE"));
      std::printf(" | %-38s", cell);
      std::fflush(stdout);
    }
    long rssKiB = 0;
    if (rss) rssKiB = PeakRssKiB({sdk36, "solve", file.string()});
    worstRss = std::max(worstRss, rssKiB);
    std::printf(" | %8ld\n", rssKiB);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);

  for (const Reference& r : references) {
    std::printf("\n%s: median ratio (its time / ours) per kind\n", r.name);
    for (const auto& [kind, values] : r.ratiosByKind)
      std::printf("  %-12s %10.1f  (%zu grids)\n", kind.c_str(), Median(values), values.size());
    std::printf("  %-12s %10.1f  (%zu grids)\n", "all", Median(r.ratios), r.ratios.size());
    std::printf("  smallest ratio %.2f; verdicts agree wherever it decided: %s\n",
                r.ratios.empty() ? 0.0 : *std::min_element(r.ratios.begin(), r.ratios.end()), r.agree ? "yes" : "NO");
  }
  std::printf("\nslowest unique puzzle: %.3f ms\n", worstUnique * 1000);
  if (rss) std::printf("largest peak RSS of sdk36 solve: %ld KiB (%.1f MiB)\n", worstRss, worstRss / 1024.0);
  return 0;
}
