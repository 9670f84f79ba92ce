/*
 * Runs solvers as child processes on one grid and turns what they print into a verdict of no, one
 * or several solutions, with times, memory and search counts. For an outside solver, RunPeer
 * writes the grid as CNF, asks for a model, then asks again with that model forbidden. For the
 * bench's own solver, RunOurs starts the program `self` with the arguments that OursMain takes,
 * and reads back the one line it prints. Both go through RunChild, which enforces the limit and
 * measures the child. Input and output pass through files of fixed names in the scratch folder, so
 * runs that go on at the same time need a folder each.
 */
#include "solvers.h"

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "broad.h"
#include "cnf.h"
#include "words.h"

namespace mosalix::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using search::Verdict;

// Seconds from SIGINT to SIGKILL.
constexpr double kGrace = 5;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Processor seconds of the calling thread.
double ThreadCpu(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
  // OursMain also reads the process-wide clock through this function. A single reading means
  // little; the difference of two readings of the same clock is what counts.
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, not an error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Processor seconds a running process has used so far (user and system), from /proc.
double ProcessCpu(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the program's name in parentheses and may itself hold spaces or
  // parentheses, so counting starts after the last one. Skipping ") " leaves the text at field 3.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {  // field 3 is the state; 14 and 15 the times
    if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
    if (i == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
  }
  // The kernel gives both times in clock ticks: with 100 ticks a second, 250 user and 50 system
  // ticks make 3 seconds.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What RunChild learns of a process. `interrupted` tells that the limit was reached and SIGINT
// sent; the child may still have finished with a proper exit code after that, so callers look at
// the code first.
struct Child {
  int exitCode = -1;  // -1 when a signal ended it
  bool interrupted = false;
  double wall = 0, cpu = 0;
  long maxRssKiB = 0;
};

// Runs `argv` with its standard output into `out` and its standard error
// discarded, under `limit` processor seconds (0: none), or wall-clock
// seconds with `wallClock` (a process whose threads run at once), pinned to
// `cores` when not empty.
Child RunChild(const std::vector<std::string>& argv, double limit, const fs::path& out, bool wallClock = false,
               const std::vector<int>& cores = {}) {
  // execvp wants writable strings and a null pointer at the end. The array is built before the
  // fork, so that the child need not allocate memory, which is not allowed after forking a process
  // with several threads. `copy` owns the characters and must live until the exec.
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  Child child;
  std::fflush(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  // A failed fork looks to callers like a child ended by a signal: exit code -1 and no
  // interruption, which RunPeer and RunOurs report as broken.
  if (pid < 0) return child;
  if (pid == 0) {
    // A solver outlives no bench that is stopped.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    // Failures between fork and exec leave through _exit, which runs none of the parent's exit
    // handlers and flushes none of its copied buffers. The codes 125, 126 and 127 are neither 0,
    // 10 nor 20, so no caller takes them for an answer.
    if (fd < 0 || null < 0 || dup2(fd, 1) < 0 || dup2(null, 2) < 0) _exit(126);
    if (!cores.empty()) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (const int c : cores) CPU_SET(c, &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(125);
    }
    if (limit > 0 && !wallClock) {
      // A backstop only: SIGINT comes first.
      const rlim_t soft = static_cast<rlim_t>(limit + 2 * kGrace);
      // With a limit of 30 the soft limit is 40 processor seconds, where the kernel sends SIGXCPU,
      // and the hard one 45, where it kills.
      rlimit cpu{soft, soft + 5};
      setrlimit(RLIMIT_CPU, &cpu);
    }
    execvp(args[0], args.data());
    _exit(127);
  }
  // A pidfd becomes readable when the process ends, so the loop can wait for the end and still
  // wake every 20 ms to check the limit, without reaping the child.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  Clock::time_point interruptedAt;
  bool killed = false;
  for (;;) {
    pollfd p{pidfd, POLLIN, 0};
    if (pidfd >= 0 && poll(&p, 1, 20) > 0) break;
    if (pidfd < 0) usleep(20000);
    int status = 0;
    if (pidfd < 0 && waitpid(pid, &status, WNOHANG | WNOWAIT) == pid) break;
    // The process is not reaped yet: its number cannot have gone to another one.
    if (limit <= 0) continue;
    // SIGINT goes out once, at the limit, so that a solver can still print its figures. The grace
    // that follows is wall-clock time even when the limit is processor time, so a child that
    // sleeps is killed too.
    if (!child.interrupted && (wallClock ? Since(start) : ProcessCpu(pid)) >= limit) {
      kill(pid, SIGINT);
      child.interrupted = true;
      interruptedAt = Clock::now();
    } else if (child.interrupted && !killed && Since(interruptedAt) > kGrace) {
      kill(pid, SIGKILL);
      killed = true;
    }
  }
  int status = 0;
  rusage usage{};
  // wait4 reaps the child and gives the usage of this child alone; getrusage would mix in the
  // other children the bench has waited for.
  wait4(pid, &status, 0, &usage);
  child.wall = Since(start);
  if (pidfd >= 0) close(pidfd);
  child.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  // Linux gives this figure in KiB.
  child.maxRssKiB = usage.ru_maxrss;
  if (WIFEXITED(status)) child.exitCode = WEXITSTATUS(status);
  return child;
}

// A count such as "12345", "2729K" or "4.88M".
std::uint64_t ParseCount(const std::string& text) {
  // strtod stops at the first character that is not part of the number, so "2729K" gives 2729 and
  // then 2729000, and any text after the count is ignored.
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end != nullptr && *end == 'K') value *= 1e3;
  if (end != nullptr && *end == 'M') value *= 1e6;
  return static_cast<std::uint64_t>(value);
}

// The figures the solvers print as comment lines "c <label> : <count> ...";
// the last line of each label counts (cryptominisat prints some twice).
SolverCounts ParseCounts(const std::string& output) {
  SolverCounts counts;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() < 3 || line[0] != 'c' || line[1] != ' ') continue;
    // The first colon ends the label: "c Conflicts   : 120 (x: 3)" gives the label "conflicts",
    // once trimmed and in lower case, and the count 120.
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string label = line.substr(2, colon - 2);
    while (!label.empty() && std::isspace(static_cast<unsigned char>(label.back()))) label.pop_back();
    for (char& ch : label) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::size_t from = colon + 1;
    while (from < line.size() && line[from] == ' ') ++from;
    // A value that does not start with a digit is passed over, so it cannot replace a count read
    // earlier with 0.
    if (from == line.size() || !std::isdigit(static_cast<unsigned char>(line[from]))) continue;
    const std::uint64_t value = ParseCount(line.substr(from));
    if (label == "conflicts")
      counts.conflicts = value;
    else if (label == "decisions" || label == "choices")
      counts.decisions = value;
    else if (label == "propagations")
      counts.propagations = value;
    else if (label == "restarts")
      counts.restarts = value;
  }
  return counts;
}

void Add(SolverCounts& sum, const SolverCounts& more) {
  sum.conflicts += more.conflicts;
  sum.decisions += more.decisions;
  sum.propagations += more.propagations;
  sum.restarts += more.restarts;
}

// The stream closes on return, so the whole text is in the file before a solver is started on it.
void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

struct PeerCall {
  Child child;
  std::optional<search::Cells> model;  // when it said "satisfiable" and the model decodes
  SolverCounts counts;
};

// One question to an outside solver: has the grid, with the clauses of `extra`, a solution? The
// second call of a run overwrites the files of the first, so everything needed from the output is
// taken before returning.
PeerCall CallPeer(const Peer& peer, const search::Cells& givens, const std::vector<search::Clause>& extra, double limit,
                  const fs::path& scratch, const std::vector<int>& cores) {
  const fs::path cnf = scratch / "grid.cnf", out = scratch / "peer.out";
  WriteText(cnf, search::DimacsCnf(givens, extra, search::CnfForm::Pruned));
  std::vector<std::string> argv = peer.arguments;
  argv.push_back(cnf.string());
  PeerCall call;
  // A solver with several threads uses processor time faster than the clock runs, so its limit is
  // in wall-clock seconds.
  call.child = RunChild(argv, limit, out, peer.cores > 1, cores);
  const std::string output = ReadAll(out);
  call.counts = ParseCounts(output);
  // Exit code 10 means satisfiable and 20 unsatisfiable, the usual convention of SAT solvers.
  if (call.child.exitCode == 10) call.model = search::DecodeModel(search::ParseDimacsModel(output), givens);
  return call;
}

}  // namespace

// The single-threaded setups. CallPeer puts the CNF path after these arguments, so it must be
// valid as the last one.
const std::vector<Peer>& Peers() {
  static const std::vector<Peer> peers = {
      {"cadical", {"cadical"}},
      {"cryptominisat5", {"cryptominisat5", "--threads", "1"}},
      {"clasp", {"clasp", "--stats"}},
  };
  return peers;
}

// Looks at the prefix alone: "ours-tx" passes here, but SolverCores gives 0 for it.
bool IsOurs(const std::string& solver) { return solver == "ours" || solver.rfind("ours-t", 0) == 0; }

// 6 is the length of "ours-t", so "ours-t4" gives 4. Plain "ours" gives 0, which OursMain and
// RunOurs take as the search without a portfolio. The name must have passed IsOurs.
int OursThreads(const std::string& solver) { return solver == "ours" ? 0 : std::atoi(solver.c_str() + 6); }

namespace {

// N of "<prefix>N", from 1 to `most`; 0 when `name` is not that.
int SizeAfter(const std::string& name, const std::string& prefix, int most) {
  // At most two digits may follow the prefix, which also keeps atoi far from overflow: with `most`
  // 64, "clasp-p8" gives 8, while "clasp-p65" and "clasp-p100" give 0.
  if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size() || name.size() > prefix.size() + 2) return 0;
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
  }
  const int n = std::atoi(name.c_str() + prefix.size());
  return n >= 1 && n <= most ? n : 0;
}

}  // namespace

std::optional<Peer> FindPeer(const std::string& name) {
  for (const Peer& p : Peers()) {
    if (p.name == name) return p;
  }
  if (const int n = SizeAfter(name, "clasp-p", 64)) {
    return Peer{name, {"clasp", "--stats", "--parallel-mode=" + std::to_string(n)}, n};
  }
  if (const int n = SizeAfter(name, "cryptominisat5-t", 8)) {
    return Peer{name, {"cryptominisat5", "--threads", std::to_string(n)}, n};
  }
  return std::nullopt;
}

// The number of cores a solver is to have, or 0 for a name that is not known.
int SolverCores(const std::string& solver) {
  if (solver == "ours") return 1;
  if (IsOurs(solver)) return SizeAfter(solver, "ours-t", 64);
  const std::optional<Peer> peer = FindPeer(solver);
  return peer ? peer->cores : 0;
}

// Cores 0, 1, 2, 3, 8, 10, 11 become "0-3,8,10,11": a run of three or more is written as a range,
// a pair as two numbers. Ranges are found only among neighbours in the list, so it should be in
// ascending order.
std::string CoresText(const std::vector<int>& cores) {
  if (cores.empty()) return "-";
  std::string text;
  for (std::size_t i = 0; i < cores.size();) {
    std::size_t j = i;
    while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1) ++j;
    if (!text.empty()) text += ',';
    text += std::to_string(cores[i]);
    if (j > i) text += (j == i + 1 ? "," : "-") + std::to_string(cores[j]);
    i = j + 1;
  }
  return text;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::istringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    // Empty entries of PATH, which a shell reads as the current folder, are skipped.
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Each of the two calls has the whole `limit`, so a run can take about twice that. Times and
// counts are summed over the calls, while memory is the larger of the two. The first call's share
// is stored before the second starts, so it is there even when the run ends early.
SolverRun RunPeer(const Peer& peer, const search::Cells& givens, double limit, const fs::path& scratch,
                  const std::vector<int>& cores) {
  SolverRun run;
  run.cores = CoresText(cores);
  auto account = [&](const PeerCall& call) {
    run.wall += call.child.wall;
    run.cpu += call.child.cpu;
    run.maxRssKiB = std::max(run.maxRssKiB, call.child.maxRssKiB);
    Add(run.counts, call.counts);
  };
  auto broken = [&](const std::string& why) {
    run.broken = true;
    run.note = why;
    return run;
  };
  const PeerCall first = CallPeer(peer, givens, {}, limit, scratch, cores);
  account(first);
  run.cpu1 = first.child.cpu;
  run.wall1 = first.child.wall;
  if (first.child.exitCode == 20) {
    run.verdict = Verdict::None;
    return run;
  }
  if (first.child.exitCode != 10) {
    // A solver stopped by the limit is no fault: the run goes back without a verdict. Any other
    // exit code marks it broken.
    return first.child.interrupted ? run : broken("exit " + std::to_string(first.child.exitCode));
  }
  // The solver's word is not enough: its model must solve the grid, since the second question is
  // built on it.
  if (!first.model || !search::IsSolution(givens, *first.model)) return broken("model is not a solution");
  // The added clause rules out exactly the solution found, so unsatisfiable now means it was the
  // only one.
  const PeerCall second =
      CallPeer(peer, givens, {search::BlockingClause(givens, *first.model)}, limit, scratch, cores);
  account(second);
  run.cpu2 = second.child.cpu;
  run.wall2 = second.child.wall;
  if (second.child.exitCode == 20) {
    run.verdict = Verdict::One;
  } else if (second.child.exitCode == 10) {
    // A model equal to the first would mean the added clause was not respected, and must not count
    // as a second solution.
    if (!second.model || !search::IsSolution(givens, *second.model) || *second.model == *first.model) {
      return broken("second model is not another solution");
    }
    run.verdict = Verdict::Several;
  } else if (!second.child.interrupted) {
    return broken("exit " + std::to_string(second.child.exitCode));
  }
  return run;
}

namespace {

// Set by the handler of SIGINT and handed to the search as its stop flag. It is at file level
// because a signal handler can be given no argument.
std::atomic<bool> oursStop{false};

void StopOurs(int) { oursStop.store(true); }

}  // namespace

// The way back from words::VerdictKey. Any other word, the empty one included, gives Undecided.
Verdict VerdictFrom(const std::string& word) {
  for (const Verdict v : {Verdict::None, Verdict::One, Verdict::Several})
    if (word == words::VerdictKey(v)) return v;
  return Verdict::Undecided;
}

// The child's side of RunOurs. It returns 2 when the grid cannot be read, 1 when the search
// throws, and 0 otherwise, also for an undecided search.
int OursMain(const std::string& file, int threads) {
  const std::optional<search::Cells> givens = ReadSdk(file);
  if (!givens) return 2;
  std::signal(SIGINT, StopOurs);
  search::Limits limits;
  limits.stop = &oursStop;
  limits.threads = threads;
  // The portfolio's work is on threads of its own: the whole process's time.
  const clockid_t clock = threads == 0 ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID;
  try {
    // The clocks start after the grid is read, so these figures cover the search call alone;
    // RunOurs keeps them apart from those of the whole process.
    const auto start = Clock::now();
    const double cpuStart = ThreadCpu(clock);
    const search::Outcome outcome = search::CountSolutions(*givens, limits);
    const double cpu = ThreadCpu(clock) - cpuStart, wall = Since(start);
    // RunOurs reads these fields back by position, so the order here and there must change
    // together.
    std::printf("ours %s %llu %llu %llu %.6f %.6f\n", words::VerdictKey(outcome.verdict),
                static_cast<unsigned long long>(outcome.stats.conflicts),
                static_cast<unsigned long long>(outcome.stats.decisions),
                static_cast<unsigned long long>(outcome.stats.propagations), wall, cpu);
  } catch (const std::exception& fault) {
    std::printf("fault %s\n", fault.what());
    return 1;
  }
  return 0;
}

SolverRun RunOurs(const std::string& self, const search::Cells& givens, double limit, const fs::path& scratch,
                   int threads, const std::vector<int>& cores) {
  const fs::path grid = scratch / "grid.sdk", out = scratch / "ours.out";
  WriteSdk(grid, givens);
  // The portfolio's threads run at once: it is stopped by the clock.
  const Child child =
      RunChild({self, "ours", grid.string(), std::to_string(threads)}, limit, out, threads > 0, cores);
  SolverRun run;
  run.cores = CoresText(cores);
  // One call answers the whole question here, so the first call's figures equal the totals.
  run.wall = run.wall1 = child.wall;
  run.cpu = run.cpu1 = child.cpu;
  run.maxRssKiB = child.maxRssKiB;
  std::istringstream line(ReadAll(out));
  std::string tag, verdict;
  line >> tag >> verdict >> run.counts.conflicts >> run.counts.decisions >> run.counts.propagations >> run.callWall >>
      run.callCpu;
  if (child.exitCode != 0 || tag != "ours") {
    run.broken = true;
    run.note = "exit " + std::to_string(child.exitCode);
    if (tag == "fault") {
      std::getline(line, run.note);
      for (char& ch : run.note) ch = ch == '\t' ? ' ' : ch;
    }
    return run;
  }
  run.verdict = VerdictFrom(verdict);
  return run;
}

// On Linux the peak memory carries over the exec, so a child's figure can include what the forked
// copy of the bench held. A program that does almost nothing shows that floor. The limit 0 lets it
// run unwatched.
long BaselineRssKiB() { return RunChild({"true"}, 0, "/dev/null").maxRssKiB; }

}  // namespace mosalix::bench
