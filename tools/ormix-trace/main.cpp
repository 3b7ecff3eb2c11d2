// ormix-trace: runs a program that uses libormix_support and prints its
// exception-handling trace with names instead of addresses; `ormix-trace
// lsda` prints (or checks) the exception tables of a program.
//
//   ormix-trace [--raw] [--] PROGRAM [ARGS...]
//   ormix-trace lsda [--check] PROGRAM [FUNCTION...]
//
// The program's stdin and stdout are its own, and its exit status (or the
// signal that ended it) is ormix-trace's.  Its stderr comes through a pipe:
// each line of the library's trace is annotated, every other line is passed
// on as it is.  The audit helper, loaded into the program with LD_AUDIT,
// tells where each module was loaded (see audit.c).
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
#include "tables.h"

namespace {

using namespace ormix_trace;

const char kUsage[] =
    "usage: ormix-trace [--raw] [--] PROGRAM [ARGS...]\n"
    "       ormix-trace lsda [--check] PROGRAM [FUNCTION...]\n";

volatile pid_t child = 0;

void forward(int sig) {
  if (child > 0)
    kill(child, sig);
}

void writeAll(int fd, const std::string &s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return; // our stderr is gone; the program still runs to its end
    }
    done += static_cast<size_t>(n);
  }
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

int runTraced(bool raw, char **argv) {
  const std::string helper = findAuditHelper();
  if (helper.empty()) {
    std::fprintf(stderr, "ormix-trace: cannot find ormix-trace-audit.so next to the tool\n");
    return 127;
  }
  int errPipe[2], recordPipe[2];
  if (pipe2(errPipe, O_CLOEXEC) != 0 || pipe2(recordPipe, O_CLOEXEC) != 0) {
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
  fcntl(recordPipe[0], F_SETFL, O_NONBLOCK);
  // A terminal's ^C or ^\ reaches the program too; its end is ours.
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGTERM, forward);
  signal(SIGHUP, forward);

  {
    trace_annotator annotator(raw);
    std::string records, lines;
    char buf[65536];
    bool open = true;
    while (open) {
      pollfd fds[2] = {{errPipe[0], POLLIN, 0}, {recordPipe[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      // Every record the program wrote before a line is already in its pipe.
      drainRecords(recordPipe[0], records, annotator);
      if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      ssize_t n = read(errPipe[0], buf, sizeof buf);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0) {
        open = false;
        break;
      }
      lines.append(buf, static_cast<size_t>(n));
      std::string out;
      size_t start = 0, newline;
      while ((newline = lines.find('\n', start)) != std::string::npos) {
        out += annotator.line(lines.substr(start, newline - start));
        out += '\n';
        start = newline + 1;
      }
      lines.erase(0, start);
      // No trace line is this long: pass on what the program writes
      // without newlines instead of holding it.
      if (lines.size() > 65536) {
        out += lines;
        lines.clear();
      }
      writeAll(STDERR_FILENO, out);
    }
    drainRecords(recordPipe[0], records, annotator);
    if (!lines.empty())
      writeAll(STDERR_FILENO, annotator.line(lines)); // a last line without a newline
    if (annotator.namedNothing())
      writeAll(STDERR_FILENO, std::string(lines.empty() ? "" : "\n") +
                                  "ormix-trace: the program reported no modules (statically linked, or "
                                  "set-user-ID?): its addresses are left as they are\n");
  }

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
  close(errPipe[0]);
  close(recordPipe[0]);

  if (WIFEXITED(status))
    return WEXITSTATUS(status);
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

int listTables(bool check, const char *program, const std::vector<std::string> &functions) {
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
    bool check = false;
    if (i < argc && std::strcmp(argv[i], "--check") == 0) {
      check = true;
      ++i;
    }
    if (i >= argc) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    const char *program = argv[i++];
    return listTables(check, program, std::vector<std::string>(argv + i, argv + argc));
  }
  bool raw = false;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--raw") == 0) {
      raw = true;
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
  return runTraced(raw, argv + i);
}
