#include "batch/batch_runner.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "batch/batch_convert.h"
#include "batch/batch_disk.h"
#include "batch/batch_jobs.h"
#include "batch/terminal_text.h"
#include "platform/scratch.h"
#include "platform/whole_file.h"

namespace mirvolt {
namespace {

constexpr int InterruptedBase = 128;
// The progress line is written at most this often, so that a fast batch
// does not spend its time on the terminal.
constexpr auto ProgressInterval = std::chrono::milliseconds(100);

volatile sig_atomic_t stop_signal = 0;
void OnStopSignal(int signal_number) { stop_signal = signal_number; }

// The signals that stop a run: interrupt (Ctrl-C), terminate, hang-up (the
// terminal was closed) and quit (Ctrl-\). Each lets the conversions under
// way finish, so that no scratch folder is left behind and no output is
// half written.
constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in poll() returns to look at the flag
  for (const int signal_number : StopSignals) sigaction(signal_number, &action, nullptr);
}

void DefaultStopSignals() {
  for (const int signal_number : StopSignals) signal(signal_number, SIG_DFL);
}

// The cores this process may run on.
int CoreCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

// The outcomes, printed in the order of the inputs as soon as every earlier
// one is known, with a progress line below them on a terminal.
class Report {
 public:
  Report(const std::vector<BatchJob>& jobs, const BatchOptions& options,
         const BatchConsole& console)
      : jobs_(jobs), options_(options), console_(console), outcomes_(jobs.size()) {
    show_progress_ = console.progress && !options.quiet && jobs.size() > 1;
  }

  void Record(size_t index, BatchOutcome outcome) {
    if (index >= outcomes_.size() || outcomes_[index]) return;
    outcomes_[index] = std::move(outcome);
    ++done_;
    while (printed_ < outcomes_.size() && outcomes_[printed_]) Print(printed_++);
    const auto now = std::chrono::steady_clock::now();
    if (show_progress_ && (now - last_progress_ >= ProgressInterval || done_ == jobs_.size())) {
      last_progress_ = now;
      console_.err << "\rmirvolt-convert: " << done_ << " of " << jobs_.size() << " done"
                   << std::flush;
      progress_shown_ = true;
    }
  }

  bool Known(size_t index) const { return outcomes_[index].has_value(); }

  // Ends the progress line and gives the exit status.
  int Finish() {
    ClearProgress();
    console_.out.flush();
    console_.err.flush();
    for (const auto& outcome : outcomes_)
      if (!outcome || outcome->kind == BatchOutcome::Kind::Refused) return 1;
    return 0;
  }

 private:
  void ClearProgress() {
    if (!progress_shown_) return;
    console_.err << "\r\033[K" << std::flush;
    progress_shown_ = false;
  }

  void Print(size_t index) {
    const BatchOutcome& outcome = *outcomes_[index];
    if (options_.quiet && outcome.kind != BatchOutcome::Kind::Refused) return;
    ClearProgress();
    const std::string line = TerminalText(OutcomeLine(jobs_[index], outcome));
    if (outcome.kind == BatchOutcome::Kind::Written) {
      console_.out << line << '\n';
      // On a terminal the line shows before the progress line comes back.
      if (show_progress_) console_.out.flush();
    } else {
      console_.err << line << '\n';
    }
  }

  const std::vector<BatchJob>& jobs_;
  const BatchOptions& options_;
  const BatchConsole& console_;
  std::vector<std::optional<BatchOutcome>> outcomes_;
  size_t printed_ = 0;
  size_t done_ = 0;
  bool show_progress_ = false;
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point last_progress_{};
};

// ---- Messages from a worker to the parent ---------------------------------
// Each is the job's index (4 bytes), a kind (1 byte), the length of the
// text (4 bytes) and the text.
enum class Message : uint8_t { Started = 0, Written = 1, Kept = 2, Refused = 3 };

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool Send(int fd, uint32_t index, Message kind, const std::string& text) {
  const auto length = static_cast<uint32_t>(text.size());
  std::vector<uint8_t> message(9);
  std::memcpy(message.data(), &index, 4);
  message[4] = static_cast<uint8_t>(kind);
  std::memcpy(message.data() + 5, &length, 4);
  message.insert(message.end(), text.begin(), text.end());
  return WriteAll(fd, message.data(), message.size());
}

// A worker process: takes the next job from the shared counter until none
// is left or a stop was asked for.
[[noreturn]] void RunWorker(const std::vector<BatchJob>& jobs, const BatchOptions& options,
                            std::atomic<uint32_t>& next_job, int fd) {
  CatchStopSignals();
  // A parent gone away is seen as a failed write, and the worker stops.
  signal(SIGPIPE, SIG_IGN);
  const std::string session_error = OpenBatchSession();
  BatchWriter writer;
  bool parent_gone = false;
  // The outcomes of the group just written, to the parent.
  auto flush = [&] {
    for (auto& [index, outcome] : writer.Flush()) {
      const auto kind = static_cast<Message>(static_cast<uint8_t>(outcome.kind) + 1);
      if (!parent_gone && !Send(fd, static_cast<uint32_t>(index), kind, outcome.text))
        parent_gone = true;
    }
  };
  while (stop_signal == 0 && !parent_gone) {
    const uint32_t index = next_job.fetch_add(1);
    if (index >= jobs.size()) break;
    if (!Send(fd, index, Message::Started, {})) break;
    if (session_error.empty()) {
      writer.Convert(index, jobs[index], options);
    } else if (!Send(fd, index, Message::Refused, session_error)) {
      break;
    }
    if (writer.Due()) flush();
  }
  // What waits is written also after a stop: those conversions were under way.
  flush();
  if (session_error.empty()) CloseBatchSession();
  ::close(fd);
  ::_exit(0);
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::vector<uint8_t> pending;       // bytes of a message not yet whole
  std::vector<uint32_t> started_jobs;  // started and not yet reported
};

// Takes the whole messages out of a worker's bytes.
void TakeMessages(Worker& worker, Report& report) {
  size_t at = 0;
  while (worker.pending.size() - at >= 9) {
    uint32_t index = 0, length = 0;
    std::memcpy(&index, worker.pending.data() + at, 4);
    const auto kind = static_cast<Message>(worker.pending[at + 4]);
    std::memcpy(&length, worker.pending.data() + at + 5, 4);
    if (worker.pending.size() - at - 9 < length) break;
    std::string text(reinterpret_cast<const char*>(worker.pending.data() + at + 9), length);
    at += 9 + length;
    if (kind == Message::Started) {
      worker.started_jobs.push_back(index);
      continue;
    }
    std::erase(worker.started_jobs, index);
    const auto outcome_kind = static_cast<BatchOutcome::Kind>(static_cast<uint8_t>(kind) - 1);
    report.Record(index, {outcome_kind, std::move(text)});
  }
  worker.pending.erase(worker.pending.begin(), worker.pending.begin() + static_cast<long>(at));
}

std::string EndedHow(int status) {
  if (WIFSIGNALED(status))
    return "the conversion process ended on signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  return "the conversion process ended unexpectedly";
}

// The jobs in one process, one after the other.
void RunHere(const std::vector<BatchJob>& jobs, const BatchOptions& options, Report& report) {
  const std::string session_error = OpenBatchSession();
  BatchWriter writer;
  auto flush = [&] {
    for (auto& [index, outcome] : writer.Flush()) report.Record(index, std::move(outcome));
  };
  for (size_t i = 0; i < jobs.size() && stop_signal == 0; ++i) {
    if (session_error.empty()) {
      writer.Convert(i, jobs[i], options);
    } else {
      report.Record(i, BatchOutcome{BatchOutcome::Kind::Refused, session_error});
    }
    if (writer.Due()) flush();
  }
  flush();
  if (session_error.empty()) CloseBatchSession();
}

// The jobs shared among `count` worker processes. False when not one could
// be started, so that the caller runs them itself.
bool RunInWorkers(const std::vector<BatchJob>& jobs, const BatchOptions& options, int count,
                  Report& report) {
  void* shared = ::mmap(nullptr, sizeof(std::atomic<uint32_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  auto* next_job = new (shared) std::atomic<uint32_t>(0);
  std::vector<Worker> workers;
  for (int w = 0; w < count; ++w) {
    int fds[2];
    if (::pipe(fds) != 0) break;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      for (const auto& other : workers) ::close(other.fd);
      RunWorker(jobs, options, *next_job, fds[1]);
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      break;
    }
    workers.push_back({pid, fds[0], {}, {}});
  }
  if (workers.empty()) {
    ::munmap(shared, sizeof(std::atomic<uint32_t>));
    return false;
  }

  bool forwarded = false;
  size_t open_count = workers.size();
  while (open_count > 0) {
    if (stop_signal != 0 && !forwarded) {
      // A stop sent to this process alone reaches the workers too.
      for (const auto& worker : workers) ::kill(worker.pid, stop_signal);
      forwarded = true;
    }
    std::vector<pollfd> polled;
    for (const auto& worker : workers)
      if (worker.fd >= 0) polled.push_back({worker.fd, POLLIN, 0});
    if (::poll(polled.data(), polled.size(), -1) < 0) continue;  // a signal: look again
    for (auto& worker : workers) {
      if (worker.fd < 0) continue;
      const auto found = std::find_if(polled.begin(), polled.end(),
                                      [&](const pollfd& p) { return p.fd == worker.fd; });
      if (found == polled.end() || found->revents == 0) continue;
      uint8_t buffer[4096];
      const ssize_t got = ::read(worker.fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        worker.pending.insert(worker.pending.end(), buffer, buffer + got);
        TakeMessages(worker, report);
        continue;
      }
      ::close(worker.fd);
      worker.fd = -1;
      --open_count;
    }
  }

  for (auto& worker : workers) {
    int status = 0;
    while (::waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The jobs a worker had started when it died, its group not yet
    // written, are reported as failed.
    for (const uint32_t job : worker.started_jobs)
      report.Record(job, {BatchOutcome::Kind::Refused, EndedHow(status)});
  }
  ::munmap(shared, sizeof(std::atomic<uint32_t>));
  return true;
}

// The scratch folders of killed runs, and their temporary files in the
// folders this run writes into.
void RemoveWhatKilledRunsLeft(const std::vector<BatchJob>& jobs) {
  RemoveStaleScratchFolders();
  std::set<std::string> folders;
  for (const auto& job : jobs)
    if (job.refusal.empty() && folders.insert(job.output_folder).second)
      RemoveStaleTemporaryFiles(job.output_folder);
}

// 0 once `folder` is a folder, made if need be, or the system's error.
int MakeOutputFolder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
  if (errno != ENOENT) return errno;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return error.value();
}

}  // namespace

int RunBatch(const BatchOptions& options, const BatchConsole& console) {
  if (!options.d64.empty()) return RunDiskBatch(options, console);
  return RunJobs(PlanJobs(options), options, console);
}

int RunJobs(const std::vector<BatchJob>& jobs, const BatchOptions& options,
            const BatchConsole& console) {
  stop_signal = 0;
  CatchStopSignals();
  RemoveWhatKilledRunsLeft(jobs);
  Report report(jobs, options, console);
  const int wanted = options.jobs > 0 ? options.jobs : CoreCount();
  const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(wanted), jobs.size()));
  console.out.flush();
  console.err.flush();
  if (count <= 1 || !RunInWorkers(jobs, options, count, report)) RunHere(jobs, options, report);
  // Jobs no worker took: all workers were lost, or a stop came first.
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (report.Known(i)) continue;
    report.Record(i, {BatchOutcome::Kind::Refused,
                      stop_signal != 0 ? "not converted: interrupted"
                                       : "not converted: no conversion process was left"});
  }
  const int status = report.Finish();
  DefaultStopSignals();
  return stop_signal != 0 ? InterruptedBase + stop_signal : status;
}

int RunBatchCommand(int argc, const char* const* argv, const BatchConsole& console) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const CommandLine line = ParseCommandLine(args);
  switch (line.action) {
    case CommandLine::Action::Help:
      console.out << UsageText() << std::flush;
      return 0;
    case CommandLine::Action::Version:
      console.out << VersionText() << std::flush;
      return 0;
    case CommandLine::Action::UsageError:
      console.err << "mirvolt-convert: " << TerminalText(line.error) << "\n"
                  << "Try 'mirvolt-convert --help' for more information.\n"
                  << std::flush;
      return 2;
    case CommandLine::Action::Convert:
      break;
  }
  // A missing output folder is made, with any missing folders above it.
  // Without a folder to write into nothing can be converted: one line, not
  // one for each picture.
  if (const std::string& folder = line.options.output_directory; !folder.empty()) {
    const int error = MakeOutputFolder(folder);
    if (error != 0) {
      console.err << "mirvolt-convert: cannot write into " << TerminalText(folder) << ": "
                  << std::strerror(error) << "\n"
                  << std::flush;
      return 2;
    }
  }
  return RunBatch(line.options, console);
}

}  // namespace mirvolt
