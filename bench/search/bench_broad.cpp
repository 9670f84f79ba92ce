// The broad benchmark of the complete solver (broad.h): makes the grids,
// runs ours and the peer programs on them, and reports per class and part.
//
//   bench_broad generate [COMMON] [--jobs J] [--no-digs]
//       makes the grids missing from the cache (J grids side by side); with
//       --no-digs only those that need no near-minimal dig (the open and
//       changed grids whose near-minimal puzzle is in the cache, and the rest)
//   bench_broad list [COMMON]
//       one line per grid: name, givens, fingerprint; compared with the list
//       the figures of BENCHMARKS.md were taken on (bench/search/broad_grids.txt)
//   bench_broad run [COMMON] [--solvers ours,cadical,cryptominisat5,clasp] [--limit S] [--jobs J] [--cores LIST]
//       ("ours" is the single search; "ours-tN" the portfolio on N threads;
//       "clasp-pN" clasp --parallel-mode=N; "cryptominisat5-tN" --threads N;
//       a solver of N cores is limited to S wall-clock seconds per call, one
//       of one core to S processor seconds)
//       runs each solver on each grid, the solvers in turn (their order turned
//       by one at each grid; J grids side by side), and appends a line per grid
//       and solver to the results file; a grid and solver already there are not
//       run again, so an interrupted run goes on where it stopped. With
//       --cores (e.g. 8-11 or 8,9,10,11), job j has the j-th J-th of the list,
//       and each call is pinned to the first N cores of its job's (N: the
//       solver's cores; the results keep which)
//   bench_broad report [COMMON] [--limit S] [--grids] [--best-of a+b ...]
//       one section per hardware size N, each comparing the solvers of N cores
//       (ours with N threads against each peer on N cores), per class and
//       part: grids decided, medians of wall and processor time, the cores of
//       each side, peak memory, and the ratio of each peer's medians over those
//       of the first of ours listed in the section; with --grids one line per
//       grid too; --best-of adds a column for solvers a and b side by side, one
//       core each, the first to decide ending the other (reckoned from their
//       runs: the estimate of a portfolio's wall time; in the section of as
//       many cores as it has members)
//   bench_broad cnf FILE
//       the pruned CNF of a grid file, as the peers get it
//
// COMMON: [--cache DIR] [--count N] [--budget B] [--classes a,b,...] [--part tune|measure|all]
//         [--results FILE]
// The cache is $MOSALIX_BENCH_CACHE, else $XDG_CACHE_HOME/mosalix-bench-search,
// else ~/.cache/mosalix-bench-search; the results file is results.tsv in it.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "broad.h"
#include "cnf.h"
#include "solvers.h"
#include "words.h"

namespace {

namespace fs = std::filesystem;
using namespace mosalix;
using namespace mosalix::bench;
using search::Verdict;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  return parts;
}

std::string Hex(std::uint64_t x) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(x));
  return text;
}

struct Options {
  std::string command;
  fs::path cache;
  fs::path results;
  int count = 20;
  std::uint64_t budget = kDigBudget;
  std::vector<std::string> classes;
  std::string part = "all";
  std::vector<std::string> solvers = {"ours", "cadical", "cryptominisat5", "clasp"};
  std::vector<std::string> bestOf;  // report: groups "a+b" of solvers run
  double limit = 60;
  int jobs = 1;
  std::vector<int> cores;  // run: the cores the jobs share out; empty: none pinned
  bool grids = false;
  bool noDigs = false;  // generate: only the grids that need no dig
  std::string file;
};

fs::path DefaultCache() {
  if (const char* own = std::getenv("MOSALIX_BENCH_CACHE"); own != nullptr && *own != '\0') return own;
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg != '\0') {
    return fs::path(xdg) / "mosalix-bench-search";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/tmp") / ".cache" / "mosalix-bench-search";
}

int Usage() {
  std::fprintf(stderr,
               "usage: bench_broad generate|list|run|report [--cache DIR] [--count N] [--budget B] [--no-digs]\n"
               "         [--classes a,b] [--part tune|measure|all] [--results FILE] [--jobs J]\n"
               "         [--solvers ours,cadical,cryptominisat5,clasp] [--limit S] [--cores LIST] [--grids] [--best-of a+b]\n"
               "       bench_broad cnf FILE\n");
  return 2;
}

struct GridRef {
  std::string cls;
  int index;
};

std::vector<GridRef> Selected(const Options& o) {
  std::vector<GridRef> refs;
  for (const GridClass& c : BroadClasses()) {
    const std::string name(c.name);
    if (!o.classes.empty() && std::find(o.classes.begin(), o.classes.end(), name) == o.classes.end()) continue;
    for (int i = 0; i < o.count; ++i) {
      if (o.part != "all" && PartName(PartOf(i)) != o.part) continue;
      refs.push_back({name, i});
    }
  }
  return refs;
}

// ---------------------------------------------------------------------------
// generate, list

int Generate(const Options& o) {
  BroadCache cache(o.cache, o.budget);
  // The digs first, all of them: the derived classes read them.
  const std::vector<GridRef> all = Selected(o);
  std::vector<GridRef> digs, rest;
  for (const GridRef& r : all) (r.cls.rfind("min-", 0) == 0 ? digs : rest).push_back(r);
  cache.SetProgress([](const std::string& name, int givens, int tried, const MakeStats& stats) {
    std::fprintf(stderr, "  %s: %d cells tried, %d givens left, %d searches (%d undecided), %llu conflicts\n",
                 name.c_str(), tried, givens, stats.oracleCalls, stats.oracleUndecided,
                 static_cast<unsigned long long>(stats.conflicts));
  });
  std::atomic<bool> failed{false};
  for (const std::vector<GridRef>* stage : {&digs, &rest}) {
    const std::vector<GridRef>& refs = *stage;
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      for (std::size_t i = next++; i < refs.size(); i = next++) {
        if (cache.Has(refs[i].cls, refs[i].index)) continue;
        if (o.noDigs && cache.NeedsDig(refs[i].cls, refs[i].index)) continue;
        try {
          MakeStats stats;
          const BroadGrid grid = cache.Get(refs[i].cls, refs[i].index, &stats);
          std::printf(
              "%-15s %5d givens %8.1f s  %5d searches (%d undecided, %d givens went), %d full grids, %llu conflicts\n",
              grid.name.c_str(), CountGivens(grid.givens), stats.seconds, stats.oracleCalls, stats.oracleUndecided,
              stats.removed, stats.fullGrids, static_cast<unsigned long long>(stats.conflicts));
          std::fflush(stdout);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "%s-%02d: %s\n", refs[i].cls.c_str(), refs[i].index, e.what());
          failed = true;
        }
      }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < o.jobs; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
  }
  std::printf("grids in %s\n", cache.Folder().c_str());
  return failed ? 1 : 0;
}

int List(const Options& o) {
  BroadCache cache(o.cache, o.budget);
  std::map<std::string, std::string> expected;
  {
    std::ifstream in(MOSALIX_BROAD_LIST);
    std::string line;
    while (std::getline(in, line)) {
      const std::vector<std::string> f = Split(line, ' ');
      if (f.size() >= 3 && line[0] != '#') expected[f[0]] = f[2];
    }
  }
  int missing = 0, differ = 0, unlisted = 0;
  for (const GridRef& r : Selected(o)) {
    if (!cache.Has(r.cls, r.index)) {
      ++missing;
      continue;
    }
    const BroadGrid grid = cache.Get(r.cls, r.index);
    const std::string print = Hex(Fingerprint(grid.givens));
    std::printf("%s %d %s\n", grid.name.c_str(), CountGivens(grid.givens), print.c_str());
    const auto it = expected.find(grid.name);
    if (it == expected.end())
      ++unlisted;
    else if (it->second != print)
      ++differ;
  }
  std::fprintf(stderr, "%d not made yet, %d differ from %s, %d not in it\n", missing, differ, MOSALIX_BROAD_LIST,
               unlisted);
  return differ == 0 ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Results

struct Result {
  std::string grid, print, solver;
  double limit = 0;
  SolverRun run;
};

const char* kHeader =
    "grid\tfingerprint\tsolver\tlimit\tverdict\twall\tcpu\tcpu1\tcpu2\trss_kib\tconflicts\tdecisions\tpropagations\t"
    "restarts\tnote\tcall_wall\tcall_cpu\tcores\twall1\twall2";

std::string ResultLine(const Result& r) {
  char text[640];
  std::snprintf(
      text, sizeof text,
      "%s\t%s\t%s\t%g\t%s\t%.4f\t%.4f\t%.4f\t%.4f\t%ld\t%llu\t%llu\t%llu\t%llu\t%s\t%.6f\t%.6f\t%s\t%.4f\t%.4f",
      r.grid.c_str(), r.print.c_str(), r.solver.c_str(), r.limit, r.run.broken ? "broken" : words::VerdictKey(r.run.verdict),
      r.run.wall, r.run.cpu, r.run.cpu1, r.run.cpu2, r.run.maxRssKiB,
      static_cast<unsigned long long>(r.run.counts.conflicts), static_cast<unsigned long long>(r.run.counts.decisions),
      static_cast<unsigned long long>(r.run.counts.propagations),
      static_cast<unsigned long long>(r.run.counts.restarts), r.run.note.empty() ? "-" : r.run.note.c_str(),
      r.run.callWall, r.run.callCpu, r.run.cores.empty() ? "-" : r.run.cores.c_str(), r.run.wall1, r.run.wall2);
  return text;
}

std::vector<Result> ReadResults(const fs::path& path) {
  std::vector<Result> results;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line, '\t');
    if (f.size() < 17 || f[0] == "grid") continue;
    Result r;
    r.grid = f[0];
    r.print = f[1];
    r.solver = f[2];
    r.limit = std::atof(f[3].c_str());
    r.run.broken = f[4] == "broken";
    r.run.verdict = VerdictFrom(f[4]);
    r.run.wall = std::atof(f[5].c_str());
    r.run.cpu = std::atof(f[6].c_str());
    r.run.cpu1 = std::atof(f[7].c_str());
    r.run.cpu2 = std::atof(f[8].c_str());
    r.run.maxRssKiB = std::atol(f[9].c_str());
    r.run.counts.conflicts = std::strtoull(f[10].c_str(), nullptr, 10);
    r.run.counts.decisions = std::strtoull(f[11].c_str(), nullptr, 10);
    r.run.counts.propagations = std::strtoull(f[12].c_str(), nullptr, 10);
    r.run.counts.restarts = std::strtoull(f[13].c_str(), nullptr, 10);
    r.run.note = f[14] == "-" ? "" : f[14];
    r.run.callWall = std::atof(f[15].c_str());
    r.run.callCpu = std::atof(f[16].c_str());
    // Lines written before the cores were kept: not pinned, one call's wall clock unknown.
    r.run.cores = f.size() > 17 ? f[17] : "-";
    r.run.wall1 = f.size() > 18 ? std::atof(f[18].c_str()) : r.run.wall;
    r.run.wall2 = f.size() > 19 ? std::atof(f[19].c_str()) : 0;
    results.push_back(r);
  }
  return results;
}

// The seconds a limit bounds, per call: processor seconds, but wall-clock
// seconds for the portfolio and the peers on several cores, whose threads
// run at once (RunOurs, RunPeer).
double LimitedSeconds(const Result& r) {
  if ((IsOurs(r.solver) && OursThreads(r.solver) > 0) || SolverCores(r.solver) > 1) {
    return std::max(r.run.wall1, r.run.wall2);
  }
  return std::max(r.run.cpu1, r.run.cpu2);
}

// What a stored result says at limit L per call: a run with a larger limit
// tells whether each call ended within L; a decided run with a smaller one
// is decided within L too. Nothing when it cannot tell.
std::optional<Result> AtLimit(const Result& r, double limit) {
  const bool decided = !r.run.broken && r.run.verdict != Verdict::Undecided;
  if (r.limit < limit && !decided) return std::nullopt;
  Result at = r;
  if (decided && LimitedSeconds(r) > limit) at.run.verdict = Verdict::Undecided;
  return at;
}

class ResultTable {
 public:
  explicit ResultTable(std::vector<Result> results) : results_(std::move(results)) {}
  std::optional<Result> Find(const std::string& grid, const std::string& print, const std::string& solver,
                             double limit) const {
    std::optional<Result> best;
    for (const Result& r : results_) {
      if (r.grid != grid || r.print != print || r.solver != solver) continue;
      if (std::optional<Result> at = AtLimit(r, limit)) {
        // The run made with the limit asked is the one to show when there is one.
        if (!best || r.limit == limit) best = at;
      }
    }
    return best;
  }
  void Add(const Result& r) { results_.push_back(r); }

 private:
  std::vector<Result> results_;
};

// ---------------------------------------------------------------------------
// run

int Run(const Options& o, const std::string& self) {
  BroadCache cache(o.cache, o.budget);
  // Each job's share of the cores.
  const int share = o.cores.empty() ? 0 : static_cast<int>(o.cores.size()) / o.jobs;
  if (!o.cores.empty() && share == 0) {
    std::fprintf(stderr, "%d jobs on %zu cores\n", o.jobs, o.cores.size());
    return 2;
  }
  for (const std::string& s : o.solvers) {
    if (SolverCores(s) == 0) {
      std::fprintf(stderr, "unknown solver %s\n", s.c_str());
      return 2;
    }
    if (share > 0 && SolverCores(s) > share) {
      std::fprintf(stderr, "%s needs %d cores; each job has %d\n", s.c_str(), SolverCores(s), share);
      return 2;
    }
    if (IsOurs(s)) continue;
    if (!OnPath(FindPeer(s)->arguments[0])) {
      std::fprintf(stderr, "%s is not installed (bench/search/broad.sh installs the peers)\n", s.c_str());
      return 2;
    }
  }
  ResultTable table(ReadResults(o.results));
  const bool fresh = !fs::exists(o.results);
  std::ofstream out(o.results, std::ios::app);
  if (fresh) out << kHeader << "\n";
  std::mutex lock;  // the table, the results file and standard output

  // The grids in turn, `jobs` of them side by side; on each, the solvers one
  // after the other, their order turned by one from a grid to the next.
  // Index by index across the classes, so that a run cut short leaves every class measured alike.
  std::vector<GridRef> refs = Selected(o);
  std::stable_sort(refs.begin(), refs.end(), [](const GridRef& a, const GridRef& b) { return a.index < b.index; });
  std::atomic<std::size_t> next{0};
  auto work = [&](int job) {
    // The cores of this job, and of a solver of n cores in it.
    const auto pinned = [&](int n) {
      if (share == 0) return std::vector<int>{};
      const auto from = o.cores.begin() + static_cast<long>(job) * share;
      return std::vector<int>(from, from + n);
    };
    std::string pattern = (fs::temp_directory_path() / "bench-broad-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    const fs::path scratch = pattern;
    for (std::size_t turn = next++; turn < refs.size(); turn = next++) {
      const GridRef& ref = refs[turn];
      if (!cache.Has(ref.cls, ref.index)) {
        std::fprintf(stderr, "%s not made yet (bench_broad generate)\n", GridName(ref.cls, ref.index).c_str());
        continue;
      }
      const BroadGrid grid = cache.Get(ref.cls, ref.index);
      const std::string print = Hex(Fingerprint(grid.givens));
      std::vector<std::string> order = o.solvers;
      std::rotate(order.begin(), order.begin() + static_cast<long>(turn % order.size()), order.end());
      for (const std::string& solver : order) {
        {
          const std::lock_guard<std::mutex> hold(lock);
          if (table.Find(grid.name, print, solver, o.limit)) continue;
        }
        Result r{grid.name, print, solver, o.limit, {}};
        const std::vector<int> cores = pinned(SolverCores(solver));
        if (IsOurs(solver)) {
          r.run = RunOurs(self, grid.givens, o.limit, scratch, OursThreads(solver), cores);
        } else {
          r.run = RunPeer(*FindPeer(solver), grid.givens, o.limit, scratch, cores);
        }
        const std::lock_guard<std::mutex> hold(lock);
        table.Add(r);
        out << ResultLine(r) << "\n";
        out.flush();
        std::printf("%-15s %-18s %-9s %8.2f s cpu %8.2f s wall on %-6s %8llu conflicts %7.1f MiB%s%s\n",
                    grid.name.c_str(), solver.c_str(), words::VerdictKey(r.run.verdict), r.run.cpu, r.run.wall,
                    r.run.cores.c_str(),
                    static_cast<unsigned long long>(r.run.counts.conflicts), r.run.maxRssKiB / 1024.0,
                    r.run.broken ? " BROKEN " : "", r.run.note.c_str());
        std::fflush(stdout);
      }
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < o.jobs; ++t) threads.emplace_back(work, t);
  work(0);
  for (std::thread& t : threads) t.join();
  return 0;
}

// ---------------------------------------------------------------------------
// report

// The median, an undecided grid counting as longer than any decided one.
double Median(std::vector<double> v) {
  if (v.empty()) return kInfinity;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Seconds(double s, double limit) {
  char text[32];
  if (std::isinf(s))
    std::snprintf(text, sizeof text, ">%g", limit);
  else if (s < 0.1)
    std::snprintf(text, sizeof text, "%.4f", s);
  else
    std::snprintf(text, sizeof text, "%.2f", s);
  return text;
}

// Their median over ours; an undecided median is taken as the limit, which
// makes the ratio a bound.
std::string Ratio(double theirs, double ours, double limit) {
  char text[32];
  if (std::isinf(ours)) {
    if (std::isinf(theirs)) return "—";
    std::snprintf(text, sizeof text, "<%.2g", theirs / limit);
    return text;
  }
  if (std::isinf(theirs)) {
    std::snprintf(text, sizeof text, ">%.1f", limit / ours);
    return text;
  }
  std::snprintf(text, sizeof text, "%.1f", theirs / ours);
  return text;
}

struct Cell {
  int grids = 0, decided = 0, broken = 0;
  std::vector<double> wall, cpu;
  std::vector<double> callCpu;  // ours: CountSolutions alone
  long maxRss = 0;
  std::uint64_t conflicts = 0;
  std::set<std::string> cores;  // those its calls were pinned to
};

std::string Joined(const std::set<std::string>& cores) {
  std::string text;
  for (const std::string& c : cores) text += (text.empty() ? "" : " ") + c;
  return text.empty() ? "-" : text;
}

// One section of the report: the solvers of `size` cores each (ours with
// `size` threads against each peer on as many cores), compared where every
// one of them ran. Grids whose decided verdicts differ go to `disagreements`.
void ReportSection(const Options& o, BroadCache& cache, const ResultTable& table, int size,
                   const std::vector<std::string>& solvers, std::set<std::string>& disagreements) {
  const auto isGroup = [](const std::string& s) { return s.find('+') != std::string::npos; };
  const auto isPeer = [&](const std::string& s) { return !IsOurs(s) && !isGroup(s); };
  std::vector<std::string> run;  // the solvers whose results are read (a group's members too)
  for (const std::string& s : solvers) {
    for (const std::string& m : isGroup(s) ? Split(s, '+') : std::vector<std::string>{s}) {
      if (std::find(run.begin(), run.end(), m) == run.end()) run.push_back(m);
    }
  }
  // The ratios and "peer only" are those of the first of ours listed in the section.
  const auto first = std::find_if(solvers.begin(), solvers.end(), [](const std::string& s) { return IsOurs(s); });
  std::vector<std::string> peers;
  for (const std::string& s : solvers) {
    if (isPeer(s)) peers.push_back(s);
  }
  // Ratios only where there is something to compare.
  const bool withOurs = first != solvers.end() && !peers.empty();
  const std::string reference = first != solvers.end() ? *first : "";
  // [part][class][solver]
  std::map<std::string, std::map<std::string, std::map<std::string, Cell>>> cells;
  std::map<std::string, std::map<std::string, int>> lost;  // [part][class]: a peer within the limit, ours not
  std::map<std::string, std::set<std::string>> coresOf;   // [solver]
  for (const GridRef& ref : Selected(o)) {
    if (!cache.Has(ref.cls, ref.index)) continue;
    const BroadGrid grid = cache.Get(ref.cls, ref.index);
    const std::string print = Hex(Fingerprint(grid.givens));
    const std::string part(PartName(PartOf(ref.index)));
    std::map<std::string, Result> row;
    for (const std::string& s : run) {
      if (std::optional<Result> r = table.Find(grid.name, print, s, o.limit)) row[s] = *r;
    }
    if (row.size() != run.size()) continue;  // compared only where every solver ran
    for (const std::string& group : solvers) {
      if (!isGroup(group)) continue;
      // Its members side by side, one core each, the first to decide ending the others: the least processor
      // time of a member that decided (it stands for the group's wall time), their memory together.
      Result best;
      best.run.cpu = best.run.wall = kInfinity;
      long memory = 0;
      std::string cores;
      for (const std::string& member : Split(group, '+')) {
        const Result& r = row.at(member);
        memory += r.run.maxRssKiB;
        cores += (cores.empty() ? "" : "+") + r.run.cores;
        if (!r.run.broken && r.run.verdict != Verdict::Undecided && r.run.cpu < best.run.cpu) best = r;
      }
      if (std::isinf(best.run.cpu)) best.run.cpu = best.run.wall = o.limit;
      best.run.wall = best.run.cpu;
      best.run.maxRssKiB = memory;
      best.run.cores = cores;
      row[group] = best;
    }
    Verdict agreed = Verdict::Undecided;
    bool agree = true, peerWithin = false;
    for (const std::string& s : solvers) {
      const Result& r = row.at(s);
      Cell& c = cells[part][ref.cls][s];
      const bool decided = !r.run.broken && r.run.verdict != Verdict::Undecided;
      ++c.grids;
      c.decided += decided ? 1 : 0;
      c.broken += r.run.broken ? 1 : 0;
      c.wall.push_back(decided ? r.run.wall : kInfinity);
      c.cpu.push_back(decided ? r.run.cpu : kInfinity);
      c.callCpu.push_back(decided ? r.run.callCpu : kInfinity);
      c.maxRss = std::max(c.maxRss, r.run.maxRssKiB);
      c.conflicts += r.run.counts.conflicts;
      c.cores.insert(r.run.cores);
      coresOf[s].insert(r.run.cores);
      if (decided && isPeer(s) && LimitedSeconds(r) <= o.limit) peerWithin = true;
      if (decided) {
        if (agreed != Verdict::Undecided && agreed != r.run.verdict) agree = false;
        agreed = r.run.verdict;
      }
    }
    const Result& ours = row[reference];
    if (withOurs && peerWithin && (ours.run.broken || ours.run.verdict == Verdict::Undecided)) {
      ++lost[part][ref.cls];
    }
    if (!agree) disagreements.insert(grid.name);
    if (o.grids) {
      std::printf("%-15s %4d", grid.name.c_str(), CountGivens(grid.givens));
      for (const std::string& s : solvers) {
        const Result& r = row[s];
        std::printf(" | %-8s %8s %8s %8llu", r.run.broken ? "BROKEN" : words::VerdictKey(r.run.verdict),
                    Seconds(r.run.verdict == Verdict::Undecided ? kInfinity : r.run.cpu, o.limit).c_str(),
                    Seconds(r.run.verdict == Verdict::Undecided ? kInfinity : r.run.wall, o.limit).c_str(),
                    static_cast<unsigned long long>(r.run.counts.conflicts));
      }
      std::printf("\n");
    }
  }
  if (o.grids) std::printf("\n");

  std::printf("=== %d core%s each; the cores of each side (pinned with sched_setaffinity; \"-\": not pinned):\n", size,
              size == 1 ? "" : "s");
  for (const std::string& s : solvers) std::printf("    %-20s on %s\n", s.c_str(), Joined(coresOf[s]).c_str());
  if (cells.empty()) {
    std::printf("    no grid that every one of them ran\n\n");
    return;
  }
  for (const std::string part : {"tune", "measure"}) {
    if (cells.count(part) == 0) continue;
    const auto& classes = cells[part];
    std::printf("part %s, %d core%s each: decided / grids, median processor s, median wall s, largest peak MiB\n",
                part.c_str(), size, size == 1 ? "" : "s");
    std::printf("%-12s", "class");
    for (const std::string& s : solvers) std::printf(" | %-28s", s.c_str());
    if (withOurs) std::printf(" | %-14s | %s", "fastest cpu/wall", "peer only");
    std::printf("\n");
    std::map<std::string, Cell> overall;
    auto line = [&](const std::string& name, std::map<std::string, Cell>& row, int lostCount) {
      std::printf("%-12s", name.c_str());
      double fastestCpu = kInfinity, fastestWall = kInfinity;
      for (const std::string& s : solvers) {
        const Cell& c = row[s];
        const double cpu = Median(c.cpu), wall = Median(c.wall);
        char text[96];
        std::snprintf(text, sizeof text, "%2d/%-2d %7s %7s %5.1f%s", c.decided, c.grids, Seconds(cpu, o.limit).c_str(),
                      Seconds(wall, o.limit).c_str(), c.maxRss / 1024.0, c.broken ? " !" : "");
        std::printf(" | %-28s", text);
        if (isPeer(s)) {
          fastestCpu = std::min(fastestCpu, cpu);
          fastestWall = std::min(fastestWall, wall);
        }
      }
      if (withOurs) {
        const Cell& ours = row[reference];
        const std::string ratio =
            Ratio(fastestCpu, Median(ours.cpu), o.limit) + " / " + Ratio(fastestWall, Median(ours.wall), o.limit);
        std::printf(" | %-16s | %d", ratio.c_str(), lostCount);
      }
      std::printf("\n");
    };
    int lostAll = 0;
    for (const GridClass& gc : BroadClasses()) {
      const auto it = classes.find(std::string(gc.name));
      if (it == classes.end()) continue;
      std::map<std::string, Cell> row = it->second;
      const int lostCount = lost[part][std::string(gc.name)];
      lostAll += lostCount;
      line(std::string(gc.name), row, lostCount);
      for (const auto& [s, c] : row) {
        Cell& all = overall[s];
        all.grids += c.grids;
        all.decided += c.decided;
        all.broken += c.broken;
        all.wall.insert(all.wall.end(), c.wall.begin(), c.wall.end());
        all.cpu.insert(all.cpu.end(), c.cpu.begin(), c.cpu.end());
        all.callCpu.insert(all.callCpu.end(), c.callCpu.begin(), c.callCpu.end());
        all.maxRss = std::max(all.maxRss, c.maxRss);
      }
    }
    line("all", overall, lostAll);
    if (withOurs && !peers.empty()) {
      // Each peer against ours, on the same cores: its median over ours'.
      std::printf("ratio, each peer's median over %s's (%d core%s each), processor / wall:\n%-12s",
                  reference.c_str(), size, size == 1 ? "" : "s", "class");
      for (const std::string& p : peers) std::printf(" | %-22s", p.c_str());
      std::printf("\n");
      auto ratios = [&](const std::string& name, const std::map<std::string, Cell>& row) {
        std::printf("%-12s", name.c_str());
        const Cell& ours = row.at(reference);
        for (const std::string& p : peers) {
          const Cell& c = row.at(p);
          const std::string text = Ratio(Median(c.cpu), Median(ours.cpu), o.limit) + " / " +
                                   Ratio(Median(c.wall), Median(ours.wall), o.limit);
          std::printf(" | %-22s", text.c_str());
        }
        std::printf("\n");
      };
      for (const GridClass& gc : BroadClasses()) {
        const auto it = classes.find(std::string(gc.name));
        if (it != classes.end()) ratios(std::string(gc.name), it->second);
      }
      ratios("all", overall);
    }
    if (withOurs) {
      std::printf("%s, CountSolutions alone (no process start, no file): median and largest processor ms\n ",
                  reference.c_str());
      for (const GridClass& gc : BroadClasses()) {
        const auto it = classes.find(std::string(gc.name));
        if (it == classes.end()) continue;
        const std::vector<double>& v = it->second.at(reference).callCpu;
        const double largest = *std::max_element(v.begin(), v.end());
        std::printf(" %s %s/%s", std::string(gc.name).c_str(), Seconds(Median(v) * 1000, o.limit * 1000).c_str(),
                    Seconds(largest * 1000, o.limit * 1000).c_str());
      }
      std::printf("\n");
    }
    std::printf("\n");
  }
  if (withOurs) {
    std::printf("\"peer only\": grids some peer on %d core%s decided within %g s (each call) and %s did not\n\n", size,
                size == 1 ? "" : "s", o.limit, reference.c_str());
  }
}

int Report(const Options& o) {
  BroadCache cache(o.cache, o.budget);
  const ResultTable table(ReadResults(o.results));
  // One section per hardware size, the solvers in the order listed; a best-of group in the section of as many
  // cores as it has members (one core each).
  std::map<int, std::vector<std::string>> sections;
  for (const std::string& s : o.solvers) {
    if (SolverCores(s) == 0) {
      std::fprintf(stderr, "unknown solver %s\n", s.c_str());
      return 2;
    }
    sections[SolverCores(s)].push_back(s);
  }
  for (const std::string& g : o.bestOf) sections[static_cast<int>(Split(g, '+').size())].push_back(g);
  std::printf(
      "limit %g s per call: processor seconds for a solver on one core, wall-clock seconds for one on several\n"
      "(and for ours-t1); times are per grid, every call together (ours: one call; a peer: solve, block, solve);\n"
      "an undecided grid counts as longer than any decided one; every comparison is between solvers on as many\n"
      "cores, ratios over the first of ours listed in the section\n",
      o.limit);
  std::printf("peak memory of a process that does nothing, started the same way: %.1f MiB\n\n",
              BaselineRssKiB() / 1024.0);
  std::set<std::string> disagreements;
  for (const auto& [size, solvers] : sections) ReportSection(o, cache, table, size, solvers, disagreements);
  std::printf("verdicts equal wherever decided: %s\n", disagreements.empty() ? "yes" : "NO");
  for (const std::string& g : disagreements) std::printf("  DISAGREE %s\n", g.c_str());
  return disagreements.empty() ? 0 : 1;
}

int Cnf(const std::string& file) {
  const std::optional<Cells> givens = ReadSdk(file);
  if (!givens) return 2;
  const std::string text = search::DimacsCnf(*givens, {}, search::CnfForm::Pruned);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  Options o;
  o.command = argv[1];
  if (o.command == "ours" && (argc == 3 || argc == 4)) return OursMain(argv[2], argc == 4 ? std::atoi(argv[3]) : 0);
  if (o.command == "cnf" && argc == 3) return Cnf(argv[2]);
  o.cache = DefaultCache();
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--grids") {
      o.grids = true;
      continue;
    }
    if (arg == "--no-digs") {
      o.noDigs = true;
      continue;
    }
    if (i + 1 == argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--cache") {
      o.cache = value;
    } else if (arg == "--results") {
      o.results = value;
    } else if (arg == "--count") {
      o.count = std::atoi(value.c_str());
    } else if (arg == "--budget") {
      o.budget = std::strtoull(value.c_str(), nullptr, 10);
    } else if (arg == "--classes") {
      o.classes = Split(value, ',');
    } else if (arg == "--part") {
      o.part = value;
    } else if (arg == "--solvers") {
      o.solvers = Split(value, ',');
    } else if (arg == "--best-of") {
      o.bestOf.push_back(value);
    } else if (arg == "--limit") {
      o.limit = std::atof(value.c_str());
    } else if (arg == "--jobs") {
      o.jobs = std::max(1, std::atoi(value.c_str()));
    } else if (arg == "--cores") {
      for (const std::string& range : Split(value, ',')) {
        const std::size_t dash = range.find('-');
        const int from = std::atoi(range.c_str());
        const int to = dash == std::string::npos ? from : std::atoi(range.c_str() + dash + 1);
        if (range.empty() || from < 0 || to < from || to > 1023) return Usage();
        for (int c = from; c <= to; ++c) o.cores.push_back(c);
      }
    } else {
      return Usage();
    }
  }
  for (const std::string& c : o.classes) {
    if (FindClass(c) == nullptr) {
      std::fprintf(stderr, "unknown class %s\n", c.c_str());
      return 2;
    }
  }
  if (o.part != "all" && o.part != "tune" && o.part != "measure") return Usage();
  if (o.results.empty()) o.results = o.cache / "results.tsv";
  try {
    if (o.command == "generate") return Generate(o);
    if (o.command == "list") return List(o);
    if (o.command == "run") return Run(o, "/proc/self/exe");  // the binary running, even once rebuilt
    if (o.command == "report") return Report(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return Usage();
}
