// Runs a program from a test as a user or a script runs it from a shell,
// its standard output and error caught in files of a scratch folder.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace proctest {

struct Outcome {
  int exit = -1;  // the exit status; -1 when it did not start or died by a signal
  std::string out;
  std::string err;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

// Runs `program` (looked up in PATH when its name has no slash) with `args`,
// standard input empty, in `environment` (this process's when null); its
// output goes through the files stdout and stderr of `dir`. With
// `interruptAfterMs` >= 0, sends it SIGINT (Ctrl-C) that long after its
// start. Dying by a signal is a test failure.
inline Outcome Run(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& dir, int interruptAfterMs = -1,
                   const std::vector<std::string>* environment = nullptr) {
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
  pid_t pid = 0;
  Outcome outcome;
  std::vector<std::string> variables;
  std::vector<char*> envp;
  if (environment != nullptr) {
    variables = *environment;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
  }
  const int spawned =
      posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environment != nullptr ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return outcome;
  }
  if (interruptAfterMs >= 0) {
    usleep(static_cast<useconds_t>(interruptAfterMs) * 1000);
    kill(pid, SIGINT);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status)) << program << " died by a signal";
  if (WIFEXITED(status)) outcome.exit = WEXITSTATUS(status);
  outcome.out = ReadAll(outPath);
  outcome.err = ReadAll(errPath);
  return outcome;
}

// The same in `environment`, the output caught in a scratch folder of its own.
inline Outcome Run(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment) {
  std::string pattern = (std::filesystem::temp_directory_path() / "mosalix-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a scratch folder";
    return {};
  }
  const Outcome outcome = Run(program, args, pattern, -1, &environment);
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
  return outcome;
}

// A test with a scratch folder of its own, `dir_`, removed at the end.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "mosalix-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;
};

}  // namespace proctest
