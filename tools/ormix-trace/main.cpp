// ormix-trace: runs a program that uses libormix_support and prints its
// exception-handling trace with names instead of addresses; `ormix-trace
// lsda` prints (or checks) the exception tables of a program, and
// `ormix-trace check` lints a program and the modules it loads (check.h).
//
//   ormix-trace [--raw] [--report] [--] PROGRAM [ARGS...]
//   ormix-trace lsda [--check] PROGRAM [FUNCTION...]
//   ormix-trace check PROGRAM [MODULE...]
//
// The program's stdin and stdout are its own, and its exit status (or the
// signal that ended it) is ormix-trace's.  Its stderr comes through a pipe:
// each line of the library's trace is annotated, every other line is passed
// on as it is, and the warnings (warnings.h) follow the lines that gave
// them.  With --report its stdout comes through a pipe too, for the names of
// the uncaught-exception report.  The audit helper, loaded into the program
// with LD_AUDIT, tells where each module was loaded and the type of each
// raise (see audit.c).
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annotate.h"
#include "check.h"
#include "tables.h"

namespace {

using namespace ormix_trace;

const char kUsage[] =
    "usage: ormix-trace [--raw] [--report] [--] PROGRAM [ARGS...]\n"
    "       ormix-trace lsda [--check [--pedantic]] PROGRAM [FUNCTION...]\n"
    "       ormix-trace check [--pedantic] PROGRAM [MODULE...]\n";

volatile pid_t child = 0;

void forward(int sig) {
  if (child > 0)
    kill(child, sig);
}

// False if the descriptor no longer takes anything (its reader is gone).
bool writeAll(int fd, const std::string &s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string selfDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return ".";
  buf[n] = '\0';
  std::string path = buf;
  return path.substr(0, path.rfind('/'));
}

// Next to the tool in the build tree; in the library directory once installed.
std::string findAuditHelper() {
  const std::string dir = selfDirectory();
  for (const std::string &candidate : {dir + "/ormix-trace-audit.so", dir + "/" ORMIX_TRACE_AUDIT_FROM_BINDIR})
    if (access(candidate.c_str(), R_OK) == 0)
      return candidate;
  return {};
}

// Moves what the helper has written so far into the annotator.
void drainRecords(int fd, std::string &pending, trace_annotator &annotator) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    pending.append(buf, static_cast<size_t>(n));
  }
  size_t start = 0, nul;
  while ((nul = pending.find('\0', start)) != std::string::npos) {
    annotator.record(pending.substr(start, nul - start));
    start = nul + 1;
  }
  pending.erase(0, start);
}

// One of the program's streams that comes through the tool: read from the
// pipe `from`, line by line, and passed on to `to`.
struct relay {
  int from, to;
  bool trace; // stderr: the trace and the warnings; else stdout: the report
  bool open;
  std::string pending;  // the start of a line
  bool midLine = false; // what was passed on last ends without a newline
};

// Lines of the tool's own after the program's stderr, on a line of their own.
void toolLines(relay &err, const std::string &lines) {
  if (lines.empty())
    return;
  writeAll(err.to, (err.midLine ? "\n" : "") + lines);
  err.midLine = false;
}

// A whole line of the stream, or (last) the stream's end without a newline.
std::string passLine(relay &r, trace_annotator &annotator, const std::string &text, bool last) {
  std::string out = r.trace ? annotator.line(text) : annotator.reportLine(text);
  if (!last)
    out += '\n';
  if (r.trace) {
    const std::string warnings = annotator.takeWarnings();
    if (!warnings.empty())
      out += (last ? "\n" : "") + warnings;
  }
  return out;
}

// Passes on what one read of the stream brings.  The records are read after
// the stream: whatever the helper wrote before a line is then known.
void relayRead(relay &r, int recordFd, std::string &records, trace_annotator &annotator) {
  char buf[65536];
  ssize_t n = read(r.from, buf, sizeof buf);
  if (n < 0 && errno == EINTR)
    return;
  drainRecords(recordFd, records, annotator);
  if (n <= 0) {
    close(r.from);
    r.open = false;
    if (!r.pending.empty()) {
      const std::string last = passLine(r, annotator, r.pending, true);
      writeAll(r.to, last);
      r.midLine = last.back() != '\n';
    }
    r.pending.clear();
    return;
  }
  r.pending.append(buf, static_cast<size_t>(n));
  std::string out;
  size_t start = 0, newline;
  while ((newline = r.pending.find('\n', start)) != std::string::npos) {
    out += passLine(r, annotator, r.pending.substr(start, newline - start), false);
    start = newline + 1;
  }
  r.pending.erase(0, start);
  // No trace or report line is this long: pass on what the program writes
  // without newlines instead of holding it.
  if (r.pending.size() > 65536) {
    out += r.pending;
    r.pending.clear();
  }
  if (!out.empty())
    r.midLine = out.back() != '\n';
  if (!writeAll(r.to, out) && !r.trace) {
    // Our stdout is gone: so is the program's, as it would be without us.
    close(r.from);
    r.open = false;
  }
  // Our stderr gone, the program still runs to its end.
}

int runTraced(bool raw, bool report, char **argv) {
  const std::string helper = findAuditHelper();
  if (helper.empty()) {
    std::fprintf(stderr, "ormix-trace: cannot find ormix-trace-audit.so next to the tool\n");
    return 127;
  }
  int errPipe[2], recordPipe[2], outPipe[2] = {-1, -1};
  if (pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(recordPipe, O_CLOEXEC) != 0 ||
      (report && pipe2(outPipe, O_CLOEXEC) != 0)) {
    std::perror("ormix-trace: pipe");
    return 127;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("ormix-trace: fork");
    return 127;
  }
  if (pid == 0) {
    dup2(errPipe[1], STDERR_FILENO);
    if (report)
      dup2(outPipe[1], STDOUT_FILENO);
    // Without close-on-exec, and above the numbers programs tend to pick.
    int recordFd = fcntl(recordPipe[1], F_DUPFD, 100);
    if (recordFd < 0)
      recordFd = fcntl(recordPipe[1], F_DUPFD, 3);
    char setting[64];
    std::snprintf(setting, sizeof setting, "%d:%ld", recordFd, static_cast<long>(getpid()));
    setenv("ORMIX_TRACE_FD", setting, 1);
    const char *audit = getenv("LD_AUDIT");
    const std::string auditors = audit && *audit ? helper + ":" + audit : helper;
    setenv("LD_AUDIT", auditors.c_str(), 1);
    execvp(argv[0], argv);
    std::fprintf(stderr, "ormix-trace: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  child = pid;
  close(errPipe[1]);
  close(recordPipe[1]);
  if (report)
    close(outPipe[1]);
  fcntl(recordPipe[0], F_SETFL, O_NONBLOCK);
  // A terminal's ^C or ^\ reaches the program too; its end is ours.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTERM, forward);
  signal(SIGHUP, forward);

  trace_annotator annotator(raw);
  std::string records;
  relay streams[2] = {{errPipe[0], STDERR_FILENO, true, true, {}},
                      {outPipe[0], STDOUT_FILENO, false, report, {}}};
  while (streams[0].open || streams[1].open) {
    pollfd fds[3] = {{streams[0].open ? streams[0].from : -1, POLLIN, 0},
                     {streams[1].open ? streams[1].from : -1, POLLIN, 0},
                     {recordPipe[0], POLLIN, 0}};
    if (poll(fds, 3, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    drainRecords(recordPipe[0], records, annotator);
    for (int k = 0; k < 2; ++k)
      if (streams[k].open && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)))
        relayRead(streams[k], recordPipe[0], records, annotator);
  }
  drainRecords(recordPipe[0], records, annotator);
  if (annotator.namedNothing())
    toolLines(streams[0], "ormix-trace: the program reported no modules (statically linked, or "
                          "set-user-ID?): its addresses are left as they are\n");

  // stderr is closed, but the program may still run (and load modules).
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid)
      break;
    if (r < 0 && errno != EINTR)
      return 127;
    pollfd fd = {recordPipe[0], POLLIN, 0};
    if (poll(&fd, 1, 100) > 0) {
      char buf[4096];
      ssize_t n;
      while ((n = read(recordPipe[0], buf, sizeof buf)) > 0) {
      }
      if (n == 0) {
        // The helper's descriptor is closed: just wait.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
    }
  }
  close(recordPipe[0]);

  if (WIFEXITED(status)) {
    annotator.programExited();
    toolLines(streams[0], annotator.takeWarnings());
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    // End the same way, without a core file of our own.
    const int sig = WTERMSIG(status);
    rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    return 128 + sig;
  }
  return 127;
}

int listTables(bool check, bool pedantic, const char *program, const std::vector<std::string> &functions) {
  std::string error;
  std::unique_ptr<elf_module> module = elf_module::open(program, error);
  if (!module) {
    std::fprintf(stderr, "ormix-trace: %s\n", error.c_str());
    return 2;
  }
  module_names names(*module, "");
  const table_listing listing = readTables(names);
  if (!listing.error.empty()) {
    std::fprintf(stderr, "ormix-trace: %s: %s\n", program, listing.error.c_str());
    return 2;
  }
  auto wanted = [&](const std::string &name) {
    if (functions.empty())
      return true;
    for (const std::string &f : functions)
      if (f == name)
        return true;
    return false;
  };
  std::vector<bool> found(functions.size());
  auto mark = [&](const std::string &name) {
    for (size_t i = 0; i < functions.size(); ++i)
      if (functions[i] == name)
        found[i] = true;
  };

  std::string out;
  size_t tables = 0, unusable = 0;
  for (const exception_table &table : listing.tables) {
    bool selected = false;
    for (const table_fragment &f : table.fragments)
      selected = selected || wanted(f.name);
    if (!selected)
      continue;
    for (const table_fragment &f : table.fragments)
      mark(f.name);
    ++tables;
    if (!table.problems.empty())
      ++unusable;
    if (check) {
      for (const table_problem &p : table.problems)
        out += table.name + ": " + p.text + "\n";
      if (pedantic)
        for (const std::string &note : table.notes)
          out += table.name + ": note: " + note + "\n";
    } else {
      if (tables > 1)
        out += "\n";
      printTable(table, out);
    }
  }
  if (!check) {
    for (const std::string &name : listing.withoutTable)
      if (wanted(name)) {
        mark(name);
        out += (out.empty() ? "" : "\n") + name + ": no exception table\n";
      }
  } else {
    for (const std::string &name : listing.withoutTable)
      mark(name);
    out += std::to_string(tables) + " exception table" + (tables == 1 ? "" : "s") + ", " +
           std::to_string(unusable) + " unusable\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
  int status = check && unusable > 0 ? 1 : 0;
  for (size_t i = 0; i < functions.size(); ++i)
    if (!found[i]) {
      std::fprintf(stderr, "ormix-trace: %s: no function %s with __ormix_personality\n", program,
                   functions[i].c_str());
      status = 2;
    }
  return status;
}

} // namespace

int main(int argc, char **argv) {
  if (argc >= 2 && std::strcmp(argv[1], "lsda") == 0) {
    int i = 2;
    bool check = false, pedantic = false;
    if (i < argc && std::strcmp(argv[i], "--check") == 0) {
      check = true;
      ++i;
      if (i < argc && std::strcmp(argv[i], "--pedantic") == 0) {
        pedantic = true;
        ++i;
      }
    }
    if (i >= argc) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    const char *program = argv[i++];
    return listTables(check, pedantic, program, std::vector<std::string>(argv + i, argv + argc));
  }
  if (argc >= 2 && std::strcmp(argv[1], "check") == 0) {
    const bool pedantic = argc >= 3 && std::strcmp(argv[2], "--pedantic") == 0;
    const int at = pedantic ? 3 : 2;
    if (argc <= at || argv[at][0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return checkCommand(argv[at], std::vector<std::string>(argv + at + 1, argv + argc), pedantic);
  }
  bool raw = false, report = false;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--raw") == 0) {
      raw = true;
    } else if (std::strcmp(argv[i], "--report") == 0) {
      report = true;
    } else if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (argv[i][0] != '-') {
      break; // the program, without "--"
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (i >= argc) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return runTraced(raw, report, argv + i);
}
