// The program as a user starts it: what it prints when it comes up, in an empty working folder
// and with a parameter file.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts the program in `dir` with `args`, collects its standard output until a line equal to
// `lastLine` has been printed (or 60 s have passed), then ends it.
std::string StartAndRead(const fs::path& dir, const std::vector<std::string>& args, const std::string& lastLine) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> argv;
    std::string program = VQ_VELQUIN_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    if (out.find("\n" + lastLine + "\n") != std::string::npos || out.rfind(lastLine + "\n", 0) == 0) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fds[0], &set);
    timeval tv{1, 0};
    if (select(fds[0] + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  return out;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vq_startup_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Startup, EmptyFolderWarnsAndUsesTheDefaults) {
  const std::string out = StartAndRead(dir_, {}, "Selecting MIP uniform distributed");
  EXPECT_EQ(out.rfind("\n***WARNING: Could not open parameter file sensors/data/parameters.dat\n"
                      "using DEFAULT values\n\n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("Selecting MIP uniform distributed\n"), std::string::npos) << out;
}

TEST_F(Startup, NamedParameterFileIsLoaded) {
  fs::create_directories(dir_ / "sensors/data");
  std::ofstream(dir_ / "sensors/data/s1.dat") << "DETECT_HEIGHT 50\n";
  // Two arguments: the first is the parameter file, and no sensor is loaded at the end.
  const std::string out = StartAndRead(dir_, {"s1", "extra"}, "Selecting MIP uniform distributed");
  EXPECT_EQ(out.rfind("Loading file sensors/data/s1.dat\n", 0), 0u) << out;
}

TEST_F(Startup, ArgumentNamingAnExistingFileCounts) {
  std::ofstream(dir_ / "my.dat") << "DETECT_HEIGHT 50\n";
  fs::create_directories(dir_ / "sensors/data");
  std::ofstream(dir_ / "sensors/data/my.dat") << "DETECT_HEIGHT 60\n";
  const std::string out = StartAndRead(dir_, {"my.dat", "extra"}, "Selecting MIP uniform distributed");
  EXPECT_EQ(out.rfind("Loading file sensors/data/my.dat\n", 0), 0u) << out;
}

}  // namespace
