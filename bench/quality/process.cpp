/*
 * Runs commands as child processes, a limited number at once, and gathers their output, exit
 * status and times. RunProcesses keeps the running children by pid; Start launches one with its
 * output going to a temporary file, and Finish turns a reaped child into a result. A file, unlike
 * a pipe, cannot fill up and stall a child that nobody is reading. The wait takes any child of
 * this process, so nothing else should be waiting for children meanwhile.
 */
#include "quality/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

extern char** environ;

namespace mirvolt_quality {

namespace {

struct Started {
  pid_t pid = -1;
  std::string log;  // where its output goes
  std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
};

Started Start(const std::vector<std::string>& args) {
  Started started;
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/mirvolt-quality-XXXXXX";
  // mkstemp writes the chosen name over the X's, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());
  if (fd < 0) return started;
  started.log = buffer.data();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, 1);
  posix_spawn_file_actions_adddup2(&actions, fd, 2);
  // A child that reads its input meets end of file at once instead of waiting on the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&started.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    started.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fd);
  return started;
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Reads the log and then deletes it, so it can serve each Started only once. The status stays -1
// unless the child exited by itself.
ProcessResult Finish(const Started& started, int status, const rusage& usage) {
  ProcessResult result;
  result.cpu_seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  result.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started.at).count();
  if (started.pid > 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (!started.log.empty()) {
    std::ifstream in(started.log, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(started.log.c_str());
  }
  if (started.pid <= 0) result.output += "could not start the program\n";
  return result;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& args) {
  return RunProcesses({args}, 1).front();
}

std::vector<ProcessResult> RunProcesses(const std::vector<std::vector<std::string>>& commands,
                                        int parallel) {
  std::vector<ProcessResult> results(commands.size());
  std::map<pid_t, std::pair<size_t, Started>> running;
  size_t next = 0;
  while (next < commands.size() || !running.empty()) {
    // Fills the free places, at least one even if `parallel` is 0. With 2 places and 3 commands,
    // the third starts when either of the first two ends.
    while (next < commands.size() && static_cast<int>(running.size()) < std::max(parallel, 1)) {
      Started started = Start(commands[next]);
      // A failed start takes no place and gets its result here, since no wait would ever return
      // it.
      if (started.pid <= 0) {
        results[next] = Finish(started, 0, rusage{});
      } else {
        running[started.pid] = {next, started};
      }
      ++next;
    }
    if (running.empty()) continue;
    int status = 0;
    rusage usage{};
    const pid_t pid = ::wait4(-1, &status, 0, &usage);
    if (pid < 0) break;
    const auto it = running.find(pid);
    if (it == running.end()) continue;
    results[it->second.first] = Finish(it->second.second, status, usage);
    running.erase(it);
  }
  return results;
}

}  // namespace mirvolt_quality
