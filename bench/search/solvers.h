// The solvers the broad benchmark compares, each run as a process of its own
// under one processor-time limit per call: ours (this program started again
// in its "ours" mode, which calls CountSolutions), and the `cadical`,
// `cryptominisat5` and `clasp` programs on the pruned CNF (search/cnf.h):
// solve, block the solution found, solve again.
//
// A call past its limit gets SIGINT (each of the four then stops and prints
// its figures), and SIGKILL 5 s later if it has not ended; the limit counts
// the processor time of a process on one core, so that another program on
// the machine does not steal it, and the wall clock of a process on several
// (its threads run at once). Wall and processor time, peak resident memory
// and the solver's own counts are taken from the process.
//
// Every solver has a hardware size, the cores it runs on: 1 for ours (the
// single search), cadical, clasp and cryptominisat5; N for ours-tN (the
// portfolio on N threads), clasp-pN (clasp --parallel-mode=N) and
// cryptominisat5-tN (--threads N). A call may be pinned to that many cores
// (sched_setaffinity before the program starts), which the results keep.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "search.h"

namespace mosalix::bench {

struct SolverCounts {
  std::uint64_t conflicts = 0, decisions = 0, propagations = 0, restarts = 0;
};

struct SolverRun {
  search::Verdict verdict = search::Verdict::Undecided;
  double wall = 0, cpu = 0;          // seconds, every call together
  double cpu1 = 0, cpu2 = 0;         // processor seconds of the first and second call (second 0 when there was none)
  double wall1 = 0, wall2 = 0;       // wall-clock seconds of the same calls
  long maxRssKiB = 0;                // the largest of the calls
  SolverCounts counts;               // summed over the calls
  double callWall = 0, callCpu = 0;  // ours: CountSolutions alone, without the process around it
  bool broken = false;               // a model that is not a solution, the same one twice, or a failed run
  std::string note;                  // why it is broken
  std::string cores;                 // the cores it was pinned to ("8", "8-9", "10,11"); "-": not pinned
};

struct Peer {
  std::string name;                    // as in the results and the report
  std::vector<std::string> arguments;  // the program and its options; the CNF file goes last
  int cores = 1;                       // its hardware size
};

// A verdict from its words in the results' lines and files, its key in the
// JSON reports (words::VerdictKey; "undecided" for any other word).
search::Verdict VerdictFrom(const std::string& word);

// cadical, cryptominisat5, clasp, with the options the benchmark uses, on one core.
const std::vector<Peer>& Peers();
// A peer by its name: those of Peers(), "clasp-pN" and "cryptominisat5-tN"
// (N from 1 to 8: Debian's cryptominisat5 5.11.4 aborts with -t 9).
std::optional<Peer> FindPeer(const std::string& name);
// "ours" (the single search), "ours-tN" (the portfolio on N threads).
bool IsOurs(const std::string& solver);
int OursThreads(const std::string& solver);  // 0 for "ours"
// The cores a solver of that name runs on; 0 for a name no solver has.
int SolverCores(const std::string& solver);
// "8", "8-9", "8,10": the cores as the results and the report write them.
std::string CoresText(const std::vector<int>& cores);
// True when `program` can be found on PATH.
bool OnPath(const std::string& program);

// A peer on `givens`: pruned CNF, solve, block, solve; `scratch` holds the
// files; `cores` (when not empty) the cores each call is pinned to.
SolverRun RunPeer(const Peer& peer, const search::Cells& givens, double limit, const std::filesystem::path& scratch,
                  const std::vector<int>& cores = {});

// Ours: `self` started as `self ours FILE THREADS` on the grid written to
// `scratch`; THREADS is search::Limits::threads (0: the single search).
// `limit` is processor seconds for the single search, wall-clock seconds
// for the portfolio, whose threads run at once.
SolverRun RunOurs(const std::string& self, const search::Cells& givens, double limit,
                  const std::filesystem::path& scratch, int threads, const std::vector<int>& cores = {});

// The "ours" mode of the program: counts the solutions of the grid in
// `file` (with `threads` as search::Limits::threads) until SIGINT, and
// prints one line that RunOurs reads; its processor time is the process's
// when the portfolio runs.
int OursMain(const std::string& file, int threads);

// The peak resident memory of a process that does nothing (`true`),
// started as the solvers are: what every figure of memory carries anyway.
long BaselineRssKiB();

}  // namespace mosalix::bench
