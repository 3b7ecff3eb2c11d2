// lint_resume.cpp - `resume` under __ormix_personality.
//
// Rule: a function whose FDE names __ormix_personality must not call
// _Unwind_Resume.  That call is what LLVM makes of a `resume` instruction;
// it continues the unwinding behind the library's back, so the trace has no
// "===> resume" line and an uncaught report no __ormix_reraise entry, the
// dropped-pad warning reads the pad as one that never ended, and in a pad
// that only catches LLVM may delete the `resume` altogether (at -O2 the
// code then runs into whatever follows).  A landing pad that does not
// complete the exception ends with `call void @__ormix_reraise()`.
//
// The rule is per function: the library itself, and C++ code beside the
// program, call _Unwind_Resume rightly, and a module may hold both.
//
// How a call shows in x86-64 code: `call rel32` (e8) to the PLT stub of
// _Unwind_Resume, or to its definition when the unwinder is linked in
// statically, or `call *slot(%rip)` (ff 15, -fno-plt) through its GOT slot.
// In AArch64 code: `bl imm26` to the PLT stub or to the definition (LLVM 14
// makes a PLT call of it with -fno-plt too).
// The function's bytes are searched for those encodings with exactly that
// target; the target is an address the function cannot reach by chance.
#include <cstring>
#include <set>

#include "binary_lints.h"
#include "names.h"

namespace ormix_trace {

namespace {

constexpr const char kPersonality[] = "__ormix_personality";
constexpr const char kResume[] = "_Unwind_Resume";

int32_t rel32(const uint8_t *p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The module's code that calls land in for _Unwind_Resume.
struct resume_targets {
  elf_module &m;
  std::set<uint64_t> definitions; // vaddrs of a linked-in definition

  bool isSlot(uint64_t vaddr) const {
    const std::string *symbol = m.relocationSymbol(vaddr);
    return symbol != nullptr && *symbol == kResume;
  }

  // A PLT stub: [endbr64] [bnd] jmp *slot(%rip), the slot _Unwind_Resume's.
  bool isStub(uint64_t vaddr) const {
    uint64_t start = 0, end = 0;
    bool code = false;
    if (m.sectionAt(vaddr, &start, &end, &code).empty() || !code || end < vaddr + 11)
      return false;
    const uint8_t *p = m.imageAt(vaddr);
    uint64_t at = vaddr;
    if (p[0] == 0xf3 && p[1] == 0x0f && p[2] == 0x1e && p[3] == 0xfa) {
      p += 4;
      at += 4;
    }
    if (p[0] == 0xf2) {
      ++p;
      ++at;
    }
    if (p[0] != 0xff || p[1] != 0x25)
      return false;
    return isSlot(at + 6 + static_cast<uint64_t>(static_cast<int64_t>(rel32(p + 2))));
  }

  static uint32_t insn(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }

  // An AArch64 PLT stub: [bti c] adrp x16, PAGE; ldr x17, [x16, #OFF];
  // add x16, x16, #OFF; br x17, the slot PAGE+OFF _Unwind_Resume's.
  bool isStubAArch64(uint64_t vaddr) const {
    uint64_t start = 0, end = 0;
    bool code = false;
    if (m.sectionAt(vaddr, &start, &end, &code).empty() || !code || vaddr % 4 != 0 || end < vaddr + 16)
      return false;
    const uint8_t *p = m.imageAt(vaddr);
    uint64_t at = vaddr;
    if (insn(p) == 0xd503245fu) { // bti c
      if (end < vaddr + 20)
        return false;
      p += 4;
      at += 4;
    }
    const uint32_t adrp = insn(p), ldr = insn(p + 4);
    if ((adrp & 0x9f00001fu) != 0x90000010u || (ldr & 0xffc003ffu) != 0xf9400211u)
      return false;
    int64_t page = int64_t(((adrp >> 29) & 3) | ((adrp >> 5) & 0x7ffff) << 2);
    if (page & (int64_t(1) << 20))
      page -= int64_t(1) << 21;
    const uint64_t slot = (at & ~uint64_t(0xfff)) + static_cast<uint64_t>(page * 4096) + ((ldr >> 10) & 0xfff) * 8;
    return isSlot(slot);
  }

  bool calledAtAArch64(const uint8_t *p, uint64_t vaddr, uint64_t end) const {
    if (vaddr % 4 != 0 || vaddr + 4 > end)
      return false;
    const uint32_t word = insn(p);
    if ((word & 0xfc000000u) != 0x94000000u) // bl imm26
      return false;
    int64_t offset = int64_t(word & 0x3ffffffu);
    if (offset & (int64_t(1) << 25))
      offset -= int64_t(1) << 26;
    const uint64_t target = vaddr + static_cast<uint64_t>(offset * 4);
    return definitions.count(target) || isStubAArch64(target);
  }

  bool calledAt(const uint8_t *p, uint64_t vaddr, uint64_t end) const {
    if (m.machine() == EM_AARCH64)
      return calledAtAArch64(p, vaddr, end);
    if (p[0] == 0xe8 && vaddr + 5 <= end) {
      const uint64_t target = vaddr + 5 + static_cast<uint64_t>(static_cast<int64_t>(rel32(p + 1)));
      return definitions.count(target) || isStub(target);
    }
    if (p[0] == 0xff && p[1] == 0x15 && vaddr + 6 <= end)
      return isSlot(vaddr + 6 + static_cast<uint64_t>(static_cast<int64_t>(rel32(p + 2))));
    return false;
  }
};

} // namespace

void resumeFindings(program_module &m, std::vector<std::string> &out) {
  elf_module &e = *m.elf;
  if (e.image() == nullptr)
    return; // the table reading has said why
  resume_targets targets{e, {}};
  for (const std::vector<elf_symbol> *table : {&e.dynamicSymbols(), &e.staticSymbols()})
    for (const elf_symbol &s : *table)
      if (s.defined && s.type == STT_FUNC && s.name == kResume)
        targets.definitions.insert(s.value);
  module_names names(e, "");
  std::set<std::string> named;
  for (const frame_description &f : e.frames()) {
    if (!f.hasPersonality || f.personality != kPersonality || f.end <= f.start)
      continue;
    uint64_t sectionStart = 0, sectionEnd = 0;
    bool code = false;
    if (e.sectionAt(f.start, &sectionStart, &sectionEnd, &code).empty() || !code || f.end > sectionEnd)
      continue;
    const uint8_t *bytes = e.imageAt(f.start);
    bool calls = false;
    const uint64_t shortest = e.machine() == EM_AARCH64 ? 4 : 5; // the shortest call
    for (uint64_t at = f.start; at + shortest <= f.end && !calls; ++at)
      calls = targets.calledAt(bytes + (at - f.start), at, f.end);
    const std::string function = names.owner(f.start);
    if (calls && named.insert(function).second)
      out.push_back(m.name + ": " + function + ": calls " + kResume + " under " + kPersonality +
                    " (LLVM's resume instruction): the library never sees the pad end (no \"===> resume\" "
                    "line, no __ormix_reraise in an uncaught report), and LLVM may drop a resume from a "
                    "pad that only catches; end the pad with call void @__ormix_reraise()");
  }
}

} // namespace ormix_trace
