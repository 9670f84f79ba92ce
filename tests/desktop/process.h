// Runs a program as a user runs it from a terminal, with the environment
// given, its standard output and error caught.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace desktoptest {

struct Outcome {
  int exit = -1;    // the exit status; 128 + N when killed by signal N; -1 when it could not start
  std::string out;  // standard output
  std::string err;  // standard error
};

// The current environment without the variables named in `drop`.
inline std::vector<std::string> EnvironmentWithout(const std::vector<std::string>& drop) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    bool dropped = false;
    for (const std::string& name : drop) dropped = dropped || variable.rfind(name + "=", 0) == 0;
    if (!dropped) kept.push_back(variable);
  }
  return kept;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `program` with `args` in `environment`, standard input empty.
inline Outcome Run(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "desktop-test-XXXXXX").string();
  Outcome outcome;
  if (mkdtemp(pattern.data()) == nullptr) return outcome;
  const fs::path dir = pattern;
  const std::string outPath = (dir / "stdout").string(), errPath = (dir / "stderr").string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = environment;
  std::vector<char*> envp;
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return outcome;
}

}  // namespace desktoptest
