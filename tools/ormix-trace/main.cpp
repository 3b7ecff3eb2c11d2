// ormix-trace: runs a program that uses libormix_support and prints its
// exception-handling trace with names instead of addresses; `ormix-trace
// lsda` prints (or checks) the exception tables of a program, and
// `ormix-trace check` lints a program and the modules it loads (check.h);
// `ormix-trace check-ir` verifies the LLVM IR a compiler emitted (ormix-verify).
//
//   ormix-trace [--raw] [--report] [--sysroot=DIR] [--] PROGRAM [ARGS...]
//   ormix-trace lsda [--check] PROGRAM [FUNCTION...]
//   ormix-trace check [--sysroot=DIR] PROGRAM [MODULE...]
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
#include "module_set.h"
#include "run_notes.h"
#include "tables.h"

namespace {

using namespace ormix_trace;

const char kUsage[] =
    "usage: ormix-trace [--raw] [--report] [--sysroot=DIR] [--] PROGRAM [ARGS...]\n"
    "       ormix-trace lsda [--check [--pedantic]] PROGRAM [FUNCTION...]\n"
    "       ormix-trace check [--pedantic] [--sysroot=DIR] PROGRAM [MODULE...]\n"
    "       ormix-trace check-ir [--pedantic] [--library=PATH] FILE.ll|FILE.bc...\n";

volatile pid_t child = 0;

void forward(int sig) {
  if (child > 0)
    kill(child, sig);
}

// Waits until fd takes bytes again; false if it cannot be waited for.
bool waitWritable(int fd) {
  pollfd writable = {fd, POLLOUT, 0};
  for (;;) {
    if (poll(&writable, 1, -1) >= 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

// Writes the bytes whole, as the library's writer does: a call that is
// interrupted is made again, one that takes part goes on with the rest, and
// a non-blocking descriptor that is full (a harness may hand down a pipe
// with O_NONBLOCK) is waited for.  False if the descriptor no longer takes
// anything (its reader is gone).
bool writeAll(int fd, const char *data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(fd)))
        continue;
      return false;
    }
    if (n == 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool writeAll(int fd, const std::string &s) { return writeAll(fd, s.data(), s.size()); }

std::string selfDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0)
    return ".";
  buf[n] = '\0';
  std::string path = buf;
  return path.substr(0, path.rfind('/'));
}

// The helper for a program of this host's machine: next to the tool in the
// build tree, in the library directory once installed.  For a program of
// another machine that qemu-user runs, the helper built for that machine:
// in a folder named after it beside the host's (aarch64/).
const char *machineFolder(unsigned machine) {
  switch (machine) {
  case EM_X86_64:
    return "x86_64";
  case EM_AARCH64:
    return "aarch64";
  }
  return nullptr;
}

std::string findAuditHelper(unsigned machine) {
  const std::string dir = selfDirectory();
  std::string installed = dir + "/" ORMIX_TRACE_AUDIT_FROM_BINDIR;
  std::vector<std::string> candidates;
  if (machine == hostMachine()) {
    candidates = {dir + "/ormix-trace-audit.so", installed};
  } else {
    installed = installed.substr(0, installed.rfind('/'));
    candidates = {dir + "/" + machineFolder(machine) + "/ormix-trace-audit.so",
                  installed + "/" + machineFolder(machine) + "/ormix-trace-audit.so"};
  }
  for (const std::string &candidate : candidates)
    if (access(candidate.c_str(), R_OK) == 0)
      return candidate;
  return {};
}

// The run's notes (run_notes.h), fed from the records and the trace.
run_notes notes;

// The target's root of a program that qemu-user runs (its -L), empty for a
// program of this host.
std::string guestRoot;

// A module's path in a load or unload record is the guest's: qemu-user
// opened ROOT/PATH where that exists, and PATH itself otherwise.
std::string onHost(const std::string &record) {
  if (guestRoot.empty() || record.size() < 2 || (record[0] != 'L' && record[0] != 'U'))
    return record;
  size_t at = record.find(' ', 2); // after the bias
  if (at != std::string::npos && record[0] == 'L')
    at = record.find(' ', at + 1); // after the main flag
  if (at == std::string::npos || at + 1 >= record.size() || record[at + 1] != '/')
    return record;
  const std::string path = guestRoot + record.substr(at + 1);
  return access(path.c_str(), F_OK) == 0 ? record.substr(0, at + 1) + path : record;
}

// Hands the whole records in `pending` to the notes and the annotator.
void takeRecords(std::string &pending, trace_annotator &annotator) {
  size_t start = 0, nul;
  while ((nul = pending.find('\0', start)) != std::string::npos) {
    const std::string record = onHost(pending.substr(start, nul - start));
    if (!notes.record(record))
      annotator.record(record);
    start = nul + 1;
  }
  pending.erase(0, start);
}

// `check-ir` is the IR verifier, a program of its own beside the audit
// helper (tools/ormix-verify): it loads LLVM's libraries, which the tool's
// other commands do without.  It replaces the tool, with the same arguments.
int checkIr(char **argv) {
  const std::string dir = selfDirectory();
  std::string helper = dir + "/" ORMIX_TRACE_AUDIT_FROM_BINDIR;
  helper = helper.substr(0, helper.rfind('/'));
  for (const std::string &candidate : {dir + "/ormix-trace-check-ir", helper + "/ormix-trace-check-ir"})
    if (access(candidate.c_str(), X_OK) == 0) {
      argv[1] = const_cast<char *>(candidate.c_str());
      execv(candidate.c_str(), argv + 1);
      std::fprintf(stderr, "ormix-trace: %s: %s\n", candidate.c_str(), std::strerror(errno));
      return 2;
    }
  std::fputs("ormix-trace: check-ir is not installed (built with -DORMIX_BUILD_IR_VERIFIER=ON, it needs LLVM 14)\n",
             stderr);
  return 2;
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
  takeRecords(pending, annotator);
}

// No line of the library's with an address is near this long.  A longer
// line is passed on as it comes: the annotator sees its start (the
// warnings read a raise line by its start), and the rest streams through.
constexpr size_t kLineLimit = 65536;

// One of the program's streams that comes through the tool: read from the
// pipe `from`, line by line, and passed on to `to`.
struct relay {
  int from, to;
  bool trace; // stderr: the trace and the warnings; else stdout: the report
  bool open;
  std::string pending;   // the start of a line, at most kLineLimit bytes
  bool longLine = false; // the line being read outgrew kLineLimit: its start is passed on
  bool midLine = false;  // what was passed on last ends without a newline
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
  if (r.trace)
    notes.traceLine(text);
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

// The end of a long line (its newline, or the stream's end): the warnings
// its start gave follow it.
void endLongLine(relay &r, trace_annotator &annotator, std::string &out, bool last) {
  r.longLine = false;
  if (r.trace) {
    const std::string warnings = annotator.takeWarnings();
    if (!warnings.empty())
      out += (last ? "\n" : "") + warnings;
  }
}

// Passes on what one read of the stream brings.  The records are read after
// the stream: whatever the helper wrote before a line is then known.
void relayRead(relay &r, int recordFd, std::string &records, trace_annotator &annotator) {
  char buf[65536];
  ssize_t n = read(r.from, buf, sizeof buf);
  if (n < 0 && errno == EINTR)
    return;
  drainRecords(recordFd, records, annotator);
  std::string out;
  if (n <= 0) {
    close(r.from);
    r.open = false;
    if (r.longLine)
      endLongLine(r, annotator, out, true);
    else if (!r.pending.empty())
      out = passLine(r, annotator, r.pending, true);
    r.pending.clear();
    if (!out.empty()) {
      writeAll(r.to, out);
      r.midLine = out.back() != '\n';
    }
    return;
  }
  const char *at = buf, *end = buf + n;
  while (at < end) {
    const char *newline = static_cast<const char *>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
    const char *stop = newline != nullptr ? newline : end;
    if (r.longLine) {
      out.append(at, newline != nullptr ? newline + 1 : end);
      if (newline != nullptr)
        endLongLine(r, annotator, out, false);
    } else if (newline != nullptr) {
      r.pending.append(at, stop);
      out += passLine(r, annotator, r.pending, false);
      r.pending.clear();
    } else {
      r.pending.append(at, stop);
      if (r.pending.size() > kLineLimit) {
        // Not parsed: no shape is this long, so the annotator passes it as
        // it is, and only the warnings read it.
        r.trace ? annotator.line(r.pending) : annotator.reportLine(r.pending);
        out += r.pending;
        r.pending.clear();
        r.longLine = true;
      }
    }
    at = newline != nullptr ? newline + 1 : end;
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

int runTraced(bool raw, bool report, const std::string &sysroot, char **argv) {
  // A program of another machine runs through qemu-user, with that
  // machine's helper; anything else (no ELF file, no file) as it is.
  const unsigned fileMachine = run_notes::machineOf(argv[0]);
  if (fileMachine != 0 && fileMachine != hostMachine() && machineFolder(fileMachine) == nullptr) {
    std::fprintf(stderr, "ormix-trace: cannot run %s: a program for ELF machine %u, which is neither this host's nor one "
                 "that ormix-trace runs through qemu-user (x86_64, aarch64)\n", argv[0], fileMachine);
    return 127;
  }
  unsigned machine = fileMachine == 0 ? hostMachine() : fileMachine;
  const bool emulated = machine != hostMachine();
  const std::string helper = findAuditHelper(machine);
  if (helper.empty()) {
    if (emulated)
      std::fprintf(stderr, "ormix-trace: cannot find %s/ormix-trace-audit.so, the helper for %s programs, next to the tool\n",
                   machineFolder(machine), machineFolder(machine));
    else
      std::fprintf(stderr, "ormix-trace: cannot find ormix-trace-audit.so next to the tool\n");
    return 127;
  }
  const std::string root = !sysroot.empty() ? sysroot : targetRoot(machine);
  if (emulated)
    guestRoot = root == "/" ? std::string() : root;
  // Before the program can crash for it: a name of the C library it defines.
  writeAll(STDERR_FILENO, run_notes::beforeRun(argv[0], emulated ? root : std::string()));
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
    const char *audit = getenv("LD_AUDIT");
    const std::string auditors = audit && *audit ? helper + ":" + audit : helper;
    if (!emulated) {
      setenv("ORMIX_TRACE_FD", setting, 1);
      setenv("LD_AUDIT", auditors.c_str(), 1);
      // An ELF file goes to the kernel alone: execvp would hand one that
      // the kernel refuses (ENOEXEC: this tool itself under an emulator,
      // say) to /bin/sh as a script, which then reports the program's
      // bytes as syntax errors.
      const std::string path = fileMachine != 0 ? run_notes::programPath(argv[0]) : std::string();
      if (!path.empty())
        execv(path.c_str(), argv);
      else
        execvp(argv[0], argv);
      std::fprintf(stderr, "ormix-trace: cannot run %s: %s\n", argv[0], std::strerror(errno));
      _exit(127);
    }
    // qemu-user (the statically linked one: no loader of the host's reads
    // the variables) with the target's root; the helper's variables go to
    // the guest's environment only.  The guest's pid is qemu's, which the
    // helper compares with the one in ORMIX_TRACE_FD.
    const std::string qemu = std::string("qemu-") + machineFolder(machine) + "-static";
    const std::string auditSetting = "LD_AUDIT=" + auditors;
    const std::string fdSetting = std::string("ORMIX_TRACE_FD=") + setting;
    std::vector<char *> args = {const_cast<char *>(qemu.c_str()), const_cast<char *>("-L"),
                                const_cast<char *>(root.c_str()), const_cast<char *>("-E"),
                                const_cast<char *>(auditSetting.c_str()), const_cast<char *>("-E"),
                                const_cast<char *>(fdSetting.c_str())};
    for (char **a = argv; *a != nullptr; ++a)
      args.push_back(*a);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "ormix-trace: cannot run %s (for the %s program %s): %s\n", qemu.c_str(),
                 machineFolder(machine), argv[0], std::strerror(errno));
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
  toolLines(streams[0], notes.takeNotes());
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
    toolLines(streams[0], notes.takeNotes());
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
      while ((n = read(recordPipe[0], buf, sizeof buf)) > 0)
        records.append(buf, static_cast<size_t>(n));
      takeRecords(records, annotator);
      if (n == 0) {
        // The helper's descriptor is closed: just wait.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
    }
  }
  close(recordPipe[0]);
  toolLines(streams[0], notes.takeNotes());

  if (WIFEXITED(status)) {
    annotator.programExited();
    toolLines(streams[0], annotator.takeWarnings());
    if (report) {
      const std::string cut = notes.cutReport(true);
      if (!cut.empty())
        writeAll(STDOUT_FILENO, (streams[1].midLine ? "\n" : "") + cut);
    } else {
      toolLines(streams[0], notes.cutReport(false));
    }
    return WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    // End the same way, without a core file of our own.
    const int sig = WTERMSIG(status);
    toolLines(streams[0], notes.crashed(sig));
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
  if (argc >= 2 && std::strcmp(argv[1], "check-ir") == 0)
    return checkIr(argv);
  if (argc >= 2 && std::strcmp(argv[1], "check") == 0) {
    // --pedantic: the notes too; --sysroot=DIR: the root of another
    // machine's libraries (qemu-user's -L).
    int i = 2;
    bool pedantic = false;
    std::string root;
    for (; i < argc; ++i) {
      if (std::strcmp(argv[i], "--pedantic") == 0)
        pedantic = true;
      else if (std::strncmp(argv[i], "--sysroot=", 10) == 0)
        root = argv[i] + 10;
      else
        break;
    }
    if (i >= argc || argv[i][0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    }
    return checkCommand(argv[i], std::vector<std::string>(argv + i + 1, argv + argc), pedantic, root);
  }
  bool raw = false, report = false;
  std::string sysroot;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--raw") == 0) {
      raw = true;
    } else if (std::strncmp(argv[i], "--sysroot=", 10) == 0) {
      sysroot = argv[i] + 10;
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
  return runTraced(raw, report, sysroot, argv + i);
}
