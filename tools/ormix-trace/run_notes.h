// run_notes.h - what `ormix-trace -- PROGRAM` says about a run besides its
// annotated trace and the trace warnings (warnings.h): each kind once,
// with its rule, in run_notes.cpp.
//
//   before the run   check's C-library-name findings (check.h), as
//                    "ormix-trace: warning: " lines: a program's own write
//                    is named before the library calls it;
//   descriptor 2     "ormix-trace: note: " when, at a raise, descriptor 2
//                    is no longer the tool's pipe: where that trace went;
//   a cut report     when the forced unwinding passed more frames than the
//                    report holds (ORMIX_BACKTRACE_CAPACITY): how many it
//                    left out, at the end of the report with --report, as a
//                    warning without;
//   a crash          when the program dies of a signal inside
//                    libormix_support or inside a personality routine: one
//                    "ormix-trace: " line naming the routine and what that
//                    usually means.
//
// The facts come from the audit helper's records (audit.c, audit_watch.c)
// and from the trace lines; the exit status and signal stay the program's.
#ifndef ORMIX_TRACE_RUN_NOTES_H
#define ORMIX_TRACE_RUN_NOTES_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "elf_module.h"

namespace ormix_trace {

class run_notes {
public:
  // The warnings to give before PROGRAM runs (searched on PATH like
  // execvp); none if it cannot be read.
  static std::string beforeRun(const std::string &program, const std::string &root = {});
  // The ELF machine of PROGRAM (searched on PATH like execvp): EM_X86_64,
  // EM_AARCH64, ...; 0 if it is no 64-bit little-endian ELF file.
  static unsigned machineOf(const std::string &program);
  // PROGRAM's path as execvp finds it; empty if it finds none.
  static std::string programPath(const std::string &program);

  // One record of the audit helper: true if it is one of the crash or
  // descriptor records, which are this unit's alone.
  bool record(const std::string &text);
  // One line of the program's stderr, before it is annotated.
  void traceLine(const std::string &text);
  // The notes the records so far gave; empties them.
  std::string takeNotes();
  // The program exited: the line for a cut report, if its last report was
  // cut; for its stdout (report) or as a warning for stderr.
  std::string cutReport(bool report) const;
  // The program was killed by `signal`: the line naming where it crashed,
  // or nothing when the crash lies outside the library and the
  // personalities.
  std::string crashed(int signal);

private:
  struct loaded {
    uint64_t bias;
    bool main;
    std::string path;
  };
  // A code address of the crash, in its module.
  struct frame {
    const loaded *module = nullptr;
    elf_module *elf = nullptr;
    uint64_t vaddr = 0;
  };
  elf_module *open(const std::string &path);
  frame locate(uint64_t address);

  std::vector<loaded> modules_;
  std::map<std::string, std::unique_ptr<elf_module>> files_;
  uint64_t pid_ = 0;    // the process image's, from its H record
  std::string crash_;   // the crash record, if any
  std::string notes_;
  // The forced unwinding of the exception raised last: frames recorded.
  uint64_t uncaughtFrames_ = 0;
};

} // namespace ormix_trace

#endif // ORMIX_TRACE_RUN_NOTES_H
