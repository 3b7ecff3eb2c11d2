// run_notes.cpp - the notes of a run (run_notes.h), each rule once.
#include "run_notes.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "check.h"
#include "module_set.h"
#include "ormix_personality.h"

namespace ormix_trace {

namespace {

constexpr const char kPersonality[] = "__ormix_personality";
constexpr const char kLibc[] = "libc.so.6";

// execvp's search: a name with a slash is a path, any other is looked up on
// PATH.
std::string findProgram(const std::string &program) {
  if (program.find('/') != std::string::npos)
    return program;
  const char *path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

std::string signalName(int sig) {
  switch (sig) {
  case SIGSEGV:
    return "SIGSEGV";
  case SIGBUS:
    return "SIGBUS";
  case SIGILL:
    return "SIGILL";
  case SIGFPE:
    return "SIGFPE";
  case SIGABRT:
    return "SIGABRT";
  }
  return "signal " + std::to_string(sig);
}

// The function's name without its parameters, and without the anonymous
// namespaces it sits in: ormix::writeLine, ormix::writeWhole.
std::string bare(const std::string &symbol) {
  std::string name = symbol;
  if (!name.empty() && name.back() == ')') { // the parameter list, matched from its end
    int depth = 0;
    for (size_t i = name.size(); i-- > 0;) {
      depth += name[i] == ')' ? 1 : name[i] == '(' ? -1 : 0;
      if (depth == 0) {
        name.erase(i);
        break;
      }
    }
  }
  static const std::string anonymous = "(anonymous namespace)::";
  for (size_t at; (at = name.find(anonymous)) != std::string::npos;)
    name.erase(at, anonymous.size());
  return name;
}

std::string baseName(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// The bytes before a return address hold a call.  x86-64: e8 rel32, or
// ff /2 (an indirect call, 2 to 7 bytes with its operand).  AArch64: the
// 4-byte instruction before it is BL, BLR, or one of BLRAA, BLRAAZ, BLRAB,
// BLRABZ (a call through a signed pointer).  A word on the stack that points
// into code without one is a code pointer, not a frame's return.
bool afterCall(elf_module &e, uint64_t vaddr) {
  uint64_t start = 0;
  bool code = false;
  const unsigned size = e.machine() == EM_AARCH64 ? 4 : 7;
  if (e.image() == nullptr || e.sectionAt(vaddr - 1, &start, nullptr, &code).empty() || !code ||
      vaddr < start + size)
    return false;
  const uint8_t *p = e.imageAt(vaddr);
  if (e.machine() == EM_AARCH64) {
    if (vaddr % 4 != 0)
      return false;
    const uint32_t insn = uint32_t(p[-4]) | uint32_t(p[-3]) << 8 | uint32_t(p[-2]) << 16 | uint32_t(p[-1]) << 24;
    return (insn & 0xfc000000u) == 0x94000000u   // BL imm26
           || (insn & 0xfffffc1fu) == 0xd63f0000u // BLR Xn
           || (insn & 0xfefff800u) == 0xd63f0800u; // BLRAA, BLRAAZ, BLRAB, BLRABZ
  }
  if (p[-5] == 0xe8)
    return true;
  for (int k : {2, 3, 4, 6, 7})
    if (p[-k] == 0xff && ((p[-k + 1] >> 3) & 7) == 2)
      return true;
  return false;
}

} // namespace

// ---- Before the run: check's C-library names ----------------------------
//
// Rule: the program (or an object of its global scope before the C
// library) defines a name that libormix_support takes from the C library
// (check.h says how it is told); the library would call the program's,
// which usually crashes the first trace line.  Said before the program
// starts, as check says it, because the crash leaves no trace to read.
std::string run_notes::beforeRun(const std::string &program, const std::string &root) {
  const std::string path = findProgram(program);
  if (path.empty())
    return {};
  std::vector<program_module> modules;
  std::string error;
  if (!loadModules(path, {}, modules, error, root))
    return {};
  std::string out;
  for (const std::string &finding : cLibraryNameFindings(modules))
    out += "ormix-trace: warning: " + finding + "\n";
  return out;
}

std::string run_notes::programPath(const std::string &program) { return findProgram(program); }

unsigned run_notes::machineOf(const std::string &program) {
  const std::string path = findProgram(program);
  if (path.empty())
    return 0;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    return 0;
  unsigned char header[20];
  const bool whole = std::fread(header, 1, sizeof header, f) == sizeof header;
  std::fclose(f);
  // e_ident (ELFCLASS64, ELFDATA2LSB), e_type, then e_machine at 18.
  if (!whole || std::memcmp(header, ELFMAG, SELFMAG) != 0 || header[EI_CLASS] != ELFCLASS64 ||
      header[EI_DATA] != ELFDATA2LSB)
    return 0;
  return unsigned(header[18]) | unsigned(header[19]) << 8;
}

bool run_notes::record(const std::string &text) {
  if (text.size() < 2)
    return false;
  switch (text[0]) {
  case 'H':
    pid_ = std::strtoull(text.c_str() + 2, nullptr, 10);
    modules_.clear();
    files_.clear();
    uncaughtFrames_ = 0;
    return false;
  case 'L': {
    char *end = nullptr;
    const uint64_t bias = std::strtoull(text.c_str() + 2, &end, 16);
    if (end != nullptr && end[0] == ' ' && end[1] != '\0' && end[2] == ' ')
      modules_.push_back({bias, end[1] == '1', end + 3});
    return false;
  }
  case 'U':
    return false;
  case 'C':
    // The process the tool started, not a child forked from it.
    if (std::strtoull(text.c_str() + 2, nullptr, 16) == pid_)
      crash_ = text;
    return true;
  case 'E':
    // ---- Descriptor 2 -------------------------------------------------
    // Rule: the library writes its trace to descriptor 2, whatever it is
    // when it raises.  A program that closed it, or put another file
    // there, loses its trace to the tool; `dup2(log, 2)` can be meant, so
    // this is a note, not a warning: where the trace went.
    if (text.compare(2, std::string::npos, "closed") == 0)
      notes_ += "ormix-trace: note: the program raises with descriptor 2 closed: its trace from here on "
                "is lost, not read by ormix-trace\n";
    else
      notes_ += "ormix-trace: note: the program raises with descriptor 2 on " + text.substr(2) +
                ", not the pipe ormix-trace gave it (closed and reopened, or dup2): its trace from here on "
                "goes there, not through ormix-trace\n";
    return true;
  }
  return false;
}

// ---- A cut report ---------------------------------------------------------
//
// Rule: the stop function records one backtrace entry for each frame the
// forced unwinding passes, with an ip, and traces an "===> uncaught" line
// for each; the report prints ORMIX_BACKTRACE_CAPACITY entries at most
// (the innermost), and nothing in its bytes says it was cut.  The count of
// those lines is the number of frames.
void run_notes::traceLine(const std::string &text) {
  static const std::string raise = "__ormix_raise: ===> raise (";
  static const std::string uncaught = "__ormix_uncaught_exception: ===> uncaught (pc=";
  if (text.compare(0, raise.size(), raise) == 0)
    uncaughtFrames_ = 0;
  else if (text.compare(0, uncaught.size(), uncaught) == 0 &&
           text.compare(uncaught.size(), std::string::npos, "(nil)+(nil))") != 0)
    ++uncaughtFrames_;
}

std::string run_notes::cutReport(bool report) const {
  if (uncaughtFrames_ <= ORMIX_BACKTRACE_CAPACITY)
    return {};
  const std::string cut = std::to_string(uncaughtFrames_ - ORMIX_BACKTRACE_CAPACITY);
  const std::string all = std::to_string(uncaughtFrames_);
  const std::string held = std::to_string(ORMIX_BACKTRACE_CAPACITY);
  if (report)
    return "ormix-trace: the report above was cut: it holds the " + held + " innermost of " + all +
           " frames, " + cut + " more could not be held\n";
  return "ormix-trace: warning: the uncaught-exception report holds the " + held + " innermost of " + all +
         " frames: " + cut + " frames could not be held, nothing in the report says so\n";
}

std::string run_notes::takeNotes() {
  std::string out;
  out.swap(notes_);
  return out;
}

elf_module *run_notes::open(const std::string &path) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    std::string error;
    it = files_.emplace(path, elf_module::open(path, error)).first;
  }
  return it->second.get();
}

run_notes::frame run_notes::locate(uint64_t address) {
  for (const loaded &m : modules_) {
    elf_module *e = open(m.path);
    if (e != nullptr && address >= e->low() + m.bias && address < e->high() + m.bias)
      return {&m, e, address - m.bias};
  }
  return {};
}

// ---- A crash ----------------------------------------------------------------
//
// Rule: the program died of a signal.  From the interrupted pc outward,
// through its return addresses (after a call), the first frame that is
// libormix_support's entry point (__ormix_raise, __ormix_reraise,
// __ormix_personality, __ormix_terminate, or the routines the unwinder
// calls in it) or another personality routine (one that some module's
// frames name) tells where the program was; the innermost frame of
// libormix_support on the way tells what it was doing.  The walk stops at
// the first return into the executable's own code: a crash below the
// program's own calls is the program's.  Nothing is said then, nor for an
// abort of the library's own fatal path (its fatal line says why).
//
// The return addresses: on x86-64 the words on the stack that follow a
// call (stale ones among them).  On AArch64 the crashing function's own
// (where its call-frame information says: the link register, its frame
// record, or a slot of its frame; without an FDE the link register unless
// the function has spent it on a call or saved it in its record), then the
// frame record chain's.  The frames of code that keeps no records (a
// compiler's output without frame pointers) are not on the chain, but the
// library, the C library, libgcc_s and libstdc++ keep them, and each of
// their functions records its return into its caller, so the first return
// into the program beyond them is there.  A program's function without
// records or an FDE that crashes after a call of its own loses its caller:
// the line then names the library's routine one further out.
std::string run_notes::crashed(int sig) {
  if (crash_.empty())
    return {};
  // The record (audit_watch.c): pid, signal, pc, sp, then lists that a
  // letter starts: f the link register and the frame records' return
  // addresses, m the crashing frame's words (AArch64), s the stack's words.
  std::istringstream in(crash_.substr(2));
  std::vector<uint64_t> head, chain, frameWords, scan;
  std::vector<uint64_t> *list = &head;
  bool chained = false;
  for (std::string word; in >> word;) {
    if (word == "f" || word == "m" || word == "s") {
      chained = chained || word == "f";
      list = word == "f" ? &chain : word == "m" ? &frameWords : &scan;
    } else {
      list->push_back(std::strtoull(word.c_str(), nullptr, 16));
    }
  }
  if (head.size() != 4 || static_cast<int>(head[1]) != sig)
    return {};
  // AArch64: where the crashing function keeps its return address, by its
  // call-frame information: still in the link register, in its frame
  // record (the chain's first return address), or in a slot of its frame
  // (code that keeps no frame records).  Without an FDE the link register
  // counts unless the function has spent it on a call of its own (it lies
  // in the pc's own function) or saved it in its frame record.
  if (!chain.empty()) {
    constexpr unsigned kFramePointer = 29, kStackPointer = 31; // DWARF's numbers
    const frame pc = locate(head[2]), lr = locate(chain[0]);
    elf_module::return_rule rule;
    if (pc.module != nullptr && pc.elf->returnRule(pc.vaddr, rule)) {
      const int64_t at = rule.cfaOffset + rule.slot;
      if (rule.saved && rule.cfaRegister == kFramePointer)
        chain.erase(chain.begin());
      else if (rule.saved && rule.cfaRegister == kStackPointer && at >= 0 && at % 8 == 0 &&
               static_cast<uint64_t>(at / 8) < frameWords.size())
        chain[0] = frameWords[at / 8];
      else if (rule.saved)
        chain.erase(chain.begin()); // saved where the record does not say
    } else {
      bool spent = false;
      if (pc.module != nullptr && pc.module == lr.module) {
        const place at = pc.elf->lookup(pc.vaddr), from = lr.elf->lookup(lr.vaddr - 1);
        spent = !at.symbol.empty() && at.symbol == from.symbol && pc.vaddr - at.offset == lr.vaddr - 1 - from.offset;
      }
      if (spent)
        chain.erase(chain.begin());
    }
    if (chain.size() > 1 && chain[1] == chain[0])
      chain.erase(chain.begin());
  }
  // The walk: the pc, then the frames' return addresses where the chain
  // gives them, else the stack's words that follow a call.
  std::vector<uint64_t> words = {head[2]};
  words.insert(words.end(), chained ? chain.begin() : scan.begin(), chained ? chain.end() : scan.end());

  // Libormix_support, the personality routines, and the C names it uses.
  const loaded *library = nullptr;
  std::set<std::string> personalities, fromLibc;
  for (const loaded &m : modules_) {
    elf_module *e = open(m.path);
    if (e == nullptr)
      continue;
    for (const frame_description &f : e->frames())
      if (f.hasPersonality && !f.personality.empty())
        personalities.insert(f.personality);
    for (const elf_symbol &s : e->dynamicSymbols())
      if (s.defined && s.name == kPersonality && s.binding != STB_LOCAL && library == nullptr)
        library = &m;
  }
  if (library == nullptr)
    return {};
  for (const elf_symbol &s : open(library->path)->dynamicSymbols())
    if (!s.defined && s.versionFile == kLibc)
      fromLibc.insert(s.name);
  const std::string libraryName = baseName(library->path);
  static const std::set<std::string> entries = {"__ormix_raise", "__ormix_reraise", kPersonality,
                                                "__ormix_terminate"};

  const std::string what = "ormix-trace: the program died of " + signalName(sig) + " ";
  std::string innermost;  // the library's innermost routine
  std::string passed;     // the library's routines met so far, one a line
  std::string programOwn; // the program's function at the pc
  // words[0] is the pc.
  for (size_t i = 0; i < words.size(); ++i) {
    const bool isPc = i == 0;
    const frame f = locate(words[i]);
    if (f.module == nullptr || (!isPc && !afterCall(*f.elf, f.vaddr)))
      continue;
    // A return address is one past its call: the call's byte names it.
    const place p = f.elf->lookup(isPc ? f.vaddr : f.vaddr - 1);
    const std::string routine = bare(p.symbol);
    if (f.module == library) {
      if (innermost.empty())
        innermost = routine.empty() ? libraryName : routine;
      // The library's routines met before its entry (a word left on the
      // stack by an earlier call may come first: each counts).
      passed += routine + "\n";
      if (!entries.count(routine) && routine.find("__ormix_uncaught_exception") == std::string::npos &&
          routine.find("__ormix_cleanup") == std::string::npos)
        continue;
      // Who called the entry: the function a message should name.
      std::string caller;
      for (size_t j = i + 1; j < words.size() && caller.empty(); ++j) {
        const frame c = locate(words[j]);
        if (c.module == nullptr || c.module == library || !afterCall(*c.elf, c.vaddr))
          continue;
        caller = bare(c.elf->lookup(c.vaddr - 1).symbol);
        if (!caller.empty() && !c.module->main)
          caller = baseName(c.module->path) + "!" + caller;
      }
      const std::string inside = "inside " + libraryName + " (" + innermost +
                                 (innermost != routine ? ", called by " + routine : "") +
                                 (caller.empty() ? "" : ", called by " + caller) + ")";
      if (!programOwn.empty() && !fromLibc.count(programOwn))
        return {}; // the program's own code, not one the library calls
      if (!programOwn.empty())
        return what + "in the program's own " + programOwn + ", which " + libraryName + " called (" +
               innermost + ") for the C library's: the program defines a name the library takes from " +
               kLibc + " (the warning before the run names it)\n";
      if (passed.find("writeFatalLine") != std::string::npos)
        return {}; // the library's fatal line says why
      if (passed.find("writeLine\n") != std::string::npos && routine == "__ormix_raise")
        return what + inside +
               " while the raise line was formatted: the payload's name or message pointer is not a "
               "string; a payload struct with a wrong layout? (ormix_personality.h: name at 0, message at "
               "32, 64 bytes)\n";
      if (routine == "__ormix_terminate")
        return what + inside +
               " while the uncaught-exception report was written: the payload's name, message or file "
               "pointer is not a string; a payload struct with a wrong layout? (ormix_personality.h)\n";
      if (routine == kPersonality)
        return what + inside +
               " while it read a frame's exception table or the exception's type name; `ormix-trace "
               "check` names the tables and type entries the library cannot use\n";
      return what + inside + "\n";
    }
    if (!routine.empty() && routine != kPersonality && personalities.count(routine)) {
      // The frames on the stack whose FDEs name it: the one it was called
      // for is among them (the unwinder's walk is not on the stack).  The
      // stack's words beyond its frame: beside a chain, which leaves out
      // the frames of code that keeps no frame records, the scan's words
      // after its own return address.
      std::string owners;
      std::set<std::string> named;
      const std::vector<uint64_t> &stack = chained ? scan : words;
      size_t from = i + 1;
      if (chained) {
        from = 0;
        if (i + 1 < words.size())
          for (size_t j = 0; j < scan.size() && from == 0; ++j)
            from = scan[j] == words[i + 1] ? j + 1 : 0;
      }
      for (size_t j = from; j < stack.size(); ++j) {
        const frame c = locate(stack[j]);
        if (c.module == nullptr || !afterCall(*c.elf, c.vaddr))
          continue;
        for (const frame_description &d : c.elf->frames())
          if (d.start <= c.vaddr - 1 && c.vaddr - 1 < d.end && d.hasPersonality && d.personality == routine) {
            std::string owner = bare(c.elf->lookup(c.vaddr - 1).symbol);
            if (!owner.empty() && !c.module->main)
              owner = baseName(c.module->path) + "!" + owner;
            if (!owner.empty() && named.insert(owner).second)
              owners += (owners.empty() ? "" : ", ") + owner;
          }
      }
      return what + "inside " + routine + " (" + baseName(f.module->path) +
             "), the personality routine of a frame the exception passed" +
             (owners.empty() ? "" : " (frames on the stack that name it: " + owners + ")") +
             ": a foreign personality on a frame between the raise and the handler (a function emitted "
             "with " + routine + " instead of " + kPersonality + "? `ormix-trace check` names them)\n";
    }
    if (f.module->main) {
      if (!isPc)
        return {}; // below the program's own call
      programOwn = routine;
    }
  }
  return {};
}

} // namespace ormix_trace
