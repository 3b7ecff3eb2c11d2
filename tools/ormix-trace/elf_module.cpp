// elf_module.cpp - symbols, source lines, the relocated image and the frame
// descriptions of one ELF file.
#include "elf_module.h"

#include <cxxabi.h>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "encoded_value.h"

namespace ormix_trace {

namespace {

// The Dwfl keeps a pointer to this table, so it has static storage. Section addresses come from
// the file itself, as no process is running, and the null last entry leaves the default search
// path for separate debug files.
const Dwfl_Callbacks kCallbacks = {
    dwfl_build_id_find_elf,
    dwfl_standard_find_debuginfo,
    dwfl_offline_section_address,
    nullptr,
};

// The part after the last slash: "/usr/lib/libm.so.6" gives "libm.so.6", and a path without a
// slash comes back whole.
std::string baseName(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Cuts off the version by calling itself on the part before the first '@', then demangles what is
// left. A name that starts with '@' is not cut, since nothing would remain of it.
std::string demangle(const char *name) {
  // A versioned name from a symbol table (memcpy@@GLIBC_2.14) reads as the
  // name the program uses.
  if (const char *at = std::strchr(name, '@'); at != nullptr && at != name)
    return demangle(std::string(name, at).c_str());
  // The prefix is tested first because __cxa_demangle also accepts bare type encodings: a C
  // function named "i" would come back as "int".
  if (name[0] == '_' && name[1] == 'Z') {
    int status = 0;
    char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && readable != nullptr) {
      std::string result = readable;
      std::free(readable);
      return result;
    }
    std::free(readable);
  }
  return name;
}

namespace {

// The dynamic relocations the loader applies to a module, by machine: the
// kinds of word it writes (the table readers read the image as relocated).
struct relocation_kinds {
  // One member for each kind that buildImage handles. The relocation numbers differ between
  // machines, so it compares against the table of the file's own machine.
  unsigned relative, irelative, abs64, globDat, jumpSlot, copy;
};
constexpr relocation_kinds kX86_64Relocations = {R_X86_64_RELATIVE, R_X86_64_IRELATIVE, R_X86_64_64,
                                                 R_X86_64_GLOB_DAT, R_X86_64_JUMP_SLOT, R_X86_64_COPY};
constexpr relocation_kinds kAArch64Relocations = {R_AARCH64_RELATIVE, R_AARCH64_IRELATIVE, R_AARCH64_ABS64,
                                                  R_AARCH64_GLOB_DAT, R_AARCH64_JUMP_SLOT, R_AARCH64_COPY};

// The machines whose programs the tool reads; null for any other.
const relocation_kinds *relocationsOf(unsigned machine) {
  // open() refuses a file for which this returns null, and buildImage relies on that when it
  // dereferences the result without a test.
  switch (machine) {
  case EM_X86_64:
    return &kX86_64Relocations;
  case EM_AARCH64:
    return &kAArch64Relocations;
  }
  return nullptr;
}

} // namespace

// The module is owned from the start, so each early return closes and frees whatever has been
// opened so far through the destructor. On failure the result is null and `error` begins with the
// path.
std::unique_ptr<elf_module> elf_module::open(const std::string &path, std::string &error) {
  std::unique_ptr<elf_module> m(new elf_module);
  m->path_ = path;
  m->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m->fd_ < 0) {
    error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  // libelf requires this call before elf_begin, which fails without it.
  elf_version(EV_CURRENT);
  m->elf_ = elf_begin(m->fd_, ELF_C_READ_MMAP, nullptr);
  // The tests run from the general to the particular, and ehdr_ is filled on the way, so the later
  // ones can read it. Relocatable objects and core files are refused here by their type.
  if (m->elf_ == nullptr || elf_kind(m->elf_) != ELF_K_ELF || gelf_getehdr(m->elf_, &m->ehdr_) == nullptr ||
      m->ehdr_.e_ident[EI_CLASS] != ELFCLASS64 || relocationsOf(m->ehdr_.e_machine) == nullptr ||
      (m->ehdr_.e_type != ET_EXEC && m->ehdr_.e_type != ET_DYN)) {
    error = path + ": not an x86-64 or aarch64 executable or shared object";
    return nullptr;
  }
  size_t phnum = 0;
  elf_getphdrnum(m->elf_, &phnum);
  bool any = false;
  // [low_, high_) becomes the span of link addresses that the loadable segments cover. p_memsz is
  // used, not p_filesz, so .bss is included: segments at 0x0 of size 0x1000 and at 0x3000 of size
  // 0x500 give [0x0, 0x3500).
  for (size_t i = 0; i < phnum; ++i) {
    GElf_Phdr ph;
    if (gelf_getphdr(m->elf_, static_cast<int>(i), &ph) == nullptr || ph.p_type != PT_LOAD)
      continue;
    if (!any || ph.p_vaddr < m->low_)
      m->low_ = ph.p_vaddr;
    if (!any || ph.p_vaddr + ph.p_memsz > m->high_)
      m->high_ = ph.p_vaddr + ph.p_memsz;
    // Until the first segment is seen low_ and high_ hold no real bound, so `any` makes that
    // segment set both.
    any = true;
  }
  if (!any) {
    error = path + ": no loadable segment";
    return nullptr;
  }
  // One Dwfl per file, placed at its link addresses: lookups take vaddrs.
  m->dwfl_ = dwfl_begin(&kCallbacks);
  if (m->dwfl_ != nullptr) {
    dwfl_report_begin(m->dwfl_);
    // With descriptor -1 libdwfl opens the file itself, apart from fd_. Base 0 together with the
    // last argument (add the segments' p_vaddr) keeps the module at its link addresses.
    m->mod_ = dwfl_report_elf(m->dwfl_, baseName(path).c_str(), path.c_str(), -1, 0, true);
    dwfl_report_end(m->dwfl_, nullptr, nullptr);
  }
  // mod_ is also null when dwfl_begin failed, so this one test covers both failures.
  if (m->mod_ == nullptr) {
    error = path + ": " + dwfl_errmsg(-1);
    return nullptr;
  }
  return m;
}

// Each handle is tested because open() also destroys modules that are only partly set up. The Elf
// is ended before its descriptor is closed, and the Dwfl goes first, with the symbol names that
// namedSymbols_ points to.
elf_module::~elf_module() {
  if (dwfl_ != nullptr)
    dwfl_end(dwfl_);
  if (elf_ != nullptr)
    elf_end(elf_);
  if (fd_ >= 0)
    ::close(fd_);
  if (mapping_ != nullptr)
    munmap(mapping_, mappingSize_);
  if (placeholders_ != nullptr)
    munmap(placeholders_, placeholdersSize_);
}

// Finds the allocated section that holds a link address and returns its name, or an empty string
// if there is none. The output pointers may be null, and they are left untouched when no section
// matches.
std::string elf_module::sectionAt(uint64_t vaddr, uint64_t *sectionStart, uint64_t *sectionEnd, bool *code) {
  size_t shstrndx = 0;
  if (elf_getshdrstrndx(elf_, &shstrndx) != 0)
    return {};
  for (Elf_Scn *scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
    // Thread-local sections are skipped because .tbss takes up no room in the address space: its
    // range can overlap that of the section that follows it.
    GElf_Shdr sh;
    if (gelf_getshdr(scn, &sh) == nullptr || !(sh.sh_flags & SHF_ALLOC) || (sh.sh_flags & SHF_TLS))
      continue;
    if (vaddr >= sh.sh_addr && vaddr < sh.sh_addr + sh.sh_size) {
      if (sectionStart)
        *sectionStart = sh.sh_addr;
      // A section without bytes in the file gets an end equal to its start, so that callers read
      // nothing from it. For a .bss at 0x4000 of size 0x100, address 0x4010 is found, but the end
      // reported is 0x4000.
      if (sectionEnd)
        *sectionEnd = sh.sh_addr + (sh.sh_type == SHT_NOBITS ? 0 : sh.sh_size);
      if (code)
        *code = (sh.sh_flags & SHF_EXECINSTR) != 0;
      const char *name = elf_strptr(elf_, shstrndx, sh.sh_name);
      return name ? name : "";
    }
  }
  return {};
}

// Fills two structures together: namedSymbols_ holds name, value and section, and symbolIndex_
// finds an entry of it by address. Index 0 of an ELF symbol table is the null symbol, so the loop
// starts at 1.
void elf_module::indexSymbols() {
  symbolsIndexed_ = true;
  std::vector<symbol_index::symbol> symbols;
  const int count = dwfl_module_getsymtab(mod_);
  for (int i = 1; i < count; ++i) {
    GElf_Sym sym;
    GElf_Addr value = 0;
    GElf_Word shndx = 0;
    Elf *symElf = nullptr;
    Dwarf_Addr bias = 0;
    const char *name = dwfl_module_getsym_info(mod_, i, &sym, &value, &shndx, &symElf, &bias);
    // Undefined symbols have no address in this module, section and file symbols name no code or
    // data, and the value of a thread-local symbol is an offset in the TLS block, which would be
    // mistaken for an address.
    const unsigned type = GELF_ST_TYPE(sym.st_info);
    if (name == nullptr || name[0] == '\0' || sym.st_shndx == SHN_UNDEF || type == STT_SECTION ||
        type == STT_FILE || type == STT_TLS)
      continue;
    // The section is looked up in symElf, the file the symbol came from. That can be a separate
    // debug file, whose section numbers need not agree with those of elf_. It stays null if it
    // cannot be found, and lookup() then does not use the symbol.
    const char *section = nullptr;
    GElf_Shdr sh;
    size_t strndx = 0;
    if (Elf_Scn *scn = symElf != nullptr ? elf_getscn(symElf, shndx) : nullptr;
        scn != nullptr && gelf_getshdr(scn, &sh) != nullptr && elf_getshdrstrndx(symElf, &strndx) == 0)
      section = elf_strptr(symElf, strndx, sh.sh_name);
    const unsigned binding = GELF_ST_BIND(sym.st_info);
    // Ranks the bindings for symbols that compete for an address: global 3, unique 2, weak 1, and
    // 0 for the rest, local ones among them.
    const int strength = binding == STB_GLOBAL ? 3 : binding == STB_GNU_UNIQUE ? 2 : binding == STB_WEAK ? 1 : 0;
    // The last member is the position that the next line fills in namedSymbols_, so the two pushes
    // have to stay in this order.
    symbols.push_back({value, sym.st_size, strength, namedSymbols_.size()});
    namedSymbols_.push_back({name, value, section});
  }
  symbolIndex_ = symbol_index(symbols);
}

// Names an address as symbol plus offset, else as section plus offset, else leaves the place
// empty. With .text at 0x1000 and no fitting symbol, 0x1234 becomes ".text" and 0x234.
place elf_module::lookup(uint64_t vaddr) {
  if (!symbolsIndexed_)
    indexSymbols();
  place where;
  uint64_t sectionStart = 0;
  const std::string section = sectionAt(vaddr, &sectionStart);
  // Only a symbol of the address's own section names it: a label that ends
  // one section says nothing about the next.
  if (const size_t found = symbolIndex_.find(vaddr); found != symbol_index::none && !section.empty()) {
    const named_symbol &s = namedSymbols_[found];
    if (s.section != nullptr && section == s.section) {
      where.symbol = demangle(s.name);
      where.offset = vaddr - s.value;
      return where;
    }
  }
  if (!section.empty()) {
    where.section = section;
    where.offset = vaddr - sectionStart;
  }
  return where;
}

// Tells where the return address is for a frame stopped at `vaddr`, from the .eh_frame rules. At
// the entry of an x86-64 function the CFA is register 7 (rsp) plus 8 and the return address lies
// at CFA - 8, so cfaRegister is 7, cfaOffset 8, saved true and slot -8. When the result is false,
// `rule` may be partly written and must not be used.
bool elf_module::returnRule(uint64_t vaddr, return_rule &rule) {
  // The operations libdw states the rules in (dwarf.h's values; that
  // header's DW_EH_PE_* would clash with the library's).
  constexpr unsigned kBregx = 0x92, kCallFrameCfa = 0x9c, kPlusUconst = 0x23;
  Dwarf_Addr bias = 0;
  Dwarf_CFI *cfi = mod_ != nullptr ? dwfl_module_eh_cfi(mod_, &bias) : nullptr;
  Dwarf_Frame *frame = nullptr;
  if (cfi == nullptr || dwarf_cfi_addrframe(cfi, vaddr - bias, &frame) != 0)
    return false;
  bool known = false;
  Dwarf_Op *cfa = nullptr;
  size_t cfaOps = 0;
  // The value returned is the number of the return address column, and it is negative on error. It
  // is the register whose rule is asked for below.
  const int column = dwarf_frame_info(frame, nullptr, nullptr, nullptr);
  // The CFA: register + offset, one DW_OP_bregx.
  if (column >= 0 && dwarf_frame_cfa(frame, &cfa, &cfaOps) == 0 && cfaOps == 1 && cfa[0].atom == kBregx) {
    rule.cfaRegister = static_cast<unsigned>(cfa[0].number);
    rule.cfaOffset = static_cast<int64_t>(cfa[0].number2);
    // dwarf_frame_register requires room for three operations from its caller, and may point `ops`
    // here.
    Dwarf_Op memory[3];
    Dwarf_Op *ops = nullptr;
    size_t count = 0;
    if (dwarf_frame_register(frame, column, memory, &ops, &count) == 0) {
      // libdw reports both "same value" and "undefined" with no operations. Only the former sets
      // `ops` to null; the latter points it at `memory`, falls through both branches and leaves
      // the rule unknown.
      if (count == 0 && ops == nullptr) { // same value: still in its register
        rule.saved = false;
        known = true;
      } else if (count >= 1 && ops[0].atom == kCallFrameCfa && (count == 1 || (count == 2 && ops[1].atom == kPlusUconst))) {
        rule.saved = true;
        // libdw holds the offset as an unsigned word, so a slot below the CFA needs the cast to
        // come out negative: 0xfffffffffffffff8 becomes -8. A single operation means the slot is
        // the CFA itself.
        rule.slot = count == 2 ? static_cast<int64_t>(ops[1].number) : 0;
        known = true;
      }
    }
  }
  // The caller owns the frame that dwarf_cfi_addrframe allocates. `cfa` can point into it, so it
  // is released only after the rule has been copied out.
  std::free(frame);
  return known;
}

std::optional<source_line> elf_module::sourceLine(uint64_t vaddr) {
  source_line result;
  if (Dwfl_Line *line = dwfl_module_getsrc(mod_, vaddr)) {
    const char *file = dwfl_lineinfo(line, nullptr, &result.line, &result.column, nullptr, nullptr);
    if (file == nullptr || result.line == 0)
      return std::nullopt;
    result.file = file;
    return result;
  }
  // That lookup goes through .debug_aranges, which clang does not write by
  // default: find the unit whose ranges hold the address instead.
  Dwarf_Addr bias = 0;
  // DWARF addresses may be shifted from the module's by `bias`, so it is subtracted from `vaddr`
  // in each query below.
  Dwarf *dwarf = dwfl_module_getdwarf(mod_, &bias);
  if (dwarf == nullptr)
    return std::nullopt;
  Dwarf_Off offset = 0, next = 0;
  size_t headerSize = 0;
  // The unit's own entry follows its header, hence offset + headerSize. The walk ends when no unit
  // is left or one cannot be read.
  while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
    Dwarf_Die cu;
    if (dwarf_offdie(dwarf, offset + headerSize, &cu) != nullptr && dwarf_haspc(&cu, vaddr - bias) == 1) {
      Dwarf_Line *line = dwarf_getsrc_die(&cu, vaddr - bias);
      const char *file = line != nullptr ? dwarf_linesrc(line, nullptr, nullptr) : nullptr;
      // The unit that covers the address has been found, so a missing line here ends the search
      // instead of moving on to other units.
      if (file == nullptr || dwarf_lineno(line, &result.line) != 0 || result.line == 0)
        return std::nullopt;
      dwarf_linecol(line, &result.column);
      result.file = file;
      return result;
    }
    offset = next;
  }
  return std::nullopt;
}

// True if the `size` bytes at `p` lie within the image. The size is compared with the room left,
// as a + size could wrap around: with an end of 0x3000, 8 bytes at 0x2ff8 fit and 9 do not.
bool elf_module::inImage(const void *p, size_t size) const {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  const uintptr_t lo = low_ + imageBias_, hi = high_ + imageBias_;
  return mapping_ != nullptr && a >= lo && a <= hi && size <= hi - a;
}

// Takes a value read from a relocated word, not a link address: the keys are the placeholders that
// buildImage wrote for symbols of other modules.
const std::string *elf_module::externalSymbol(uintptr_t imageValue) const {
  auto it = externals_.find(imageValue);
  return it == externals_.end() ? nullptr : &it->second;
}

// Takes the link address of the word itself. Symbols that this module defines are found too, while
// relative and copy relocations are not recorded here. The map is filled by buildImage, so image()
// has to run first.
const std::string *elf_module::relocationSymbol(uint64_t vaddr) const {
  auto it = relocations_.find(vaddr);
  return it == relocations_.end() ? nullptr : &it->second;
}

const std::string *elf_module::copyRelocation(uint64_t vaddr) const {
  auto it = copies_.find(vaddr);
  return it == copies_.end() ? nullptr : &it->second;
}

// Builds the image on the first call only. A failed build is not tried again: its partly filled
// mapping is dropped, imageError_ keeps the reason and each later call returns null. The result
// points at low_, which may lie past the start of the mapping.
const uint8_t *elf_module::image() {
  if (!imageTried_) {
    imageTried_ = true;
    if (!buildImage() && mapping_ != nullptr) {
      munmap(mapping_, mappingSize_);
      mapping_ = nullptr;
    }
  }
  return mapping_ != nullptr ? imageAt(low_) : nullptr;
}

// Copies the segments into fresh memory and then applies the relocations over them, in that order,
// since the copy would overwrite the relocated words. On false, imageError_ is set and image()
// removes the mapping.
bool elf_module::buildImage() {
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  // Rounds outwards to whole pages: with 4 KiB pages, [0x400040, 0x403e10) becomes [0x400000,
  // 0x404000).
  const uint64_t lo = low_ & ~(page - 1), hi = (high_ + page - 1) & ~(page - 1);
  mappingSize_ = hi - lo;
  // An executable's absolute addresses are final: its image has to sit at
  // exactly those addresses.  A shared object goes anywhere.
  void *want = isExecutable() ? reinterpret_cast<void *>(lo) : nullptr;
  // MAP_FIXED_NOREPLACE fails if the tool itself already has something mapped there, where
  // MAP_FIXED would silently replace it.
  const int flags = MAP_PRIVATE | MAP_ANONYMOUS | (isExecutable() ? MAP_FIXED_NOREPLACE : 0);
  void *map = mmap(want, mappingSize_, PROT_READ | PROT_WRITE, flags, -1, 0);
  // A kernel that does not know MAP_FIXED_NOREPLACE takes the address as a mere hint and may map
  // elsewhere, so the address obtained is compared as well.
  if (map == MAP_FAILED || (want != nullptr && map != want)) {
    if (map != MAP_FAILED)
      munmap(map, mappingSize_);
    imageError_ = "cannot place a copy of the program at its link address";
    return false;
  }
  mapping_ = map;
  // Link address plus imageBias_ gives the image address. For an executable the bias is 0.
  imageBias_ = reinterpret_cast<uintptr_t>(map) - lo;

  size_t fileSize = 0;
  const char *file = elf_rawfile(elf_, &fileSize);
  size_t phnum = 0;
  elf_getphdrnum(elf_, &phnum);
  for (size_t i = 0; i < phnum; ++i) {
    GElf_Phdr ph;
    if (gelf_getphdr(elf_, static_cast<int>(i), &ph) == nullptr || ph.p_type != PT_LOAD)
      continue;
    // The size is checked by subtraction, after the offset is known to lie within the file, so
    // that large header values cannot wrap around. Bytes of a segment past p_filesz keep the zeros
    // of the anonymous mapping, as .bss needs.
    if (file == nullptr || ph.p_offset > fileSize || ph.p_filesz > fileSize - ph.p_offset) {
      imageError_ = "a segment lies outside the file";
      return false;
    }
    std::memcpy(const_cast<uint8_t *>(imageAt(ph.p_vaddr)), file + ph.p_offset, ph.p_filesz);
  }

  // The dynamic relocations, as the loader would apply them here.  A word
  // that names a symbol of another module gets a placeholder address of its
  // own from a reserved range, so that a reader following it gets a value
  // that can be named (and that cannot be mistaken for an address of the
  // image).
  std::vector<Elf_Scn *> relaSections;
  size_t relocationCount = 0;
  for (Elf_Scn *scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
    GElf_Shdr sh;
    // sh_entsize is a divisor here and in the loop below, so a section that gives 0 is left out.
    if (gelf_getshdr(scn, &sh) != nullptr && sh.sh_type == SHT_RELA && (sh.sh_flags & SHF_ALLOC) &&
        sh.sh_entsize != 0) {
      relaSections.push_back(scn);
      relocationCount += sh.sh_size / sh.sh_entsize;
    }
  }
  // Sixteen bytes for each relocation and one slot more, so the size is not 0 even without
  // relocations. 300 relocations take 301 * 16 = 4816 bytes, which is 8192 with 4 KiB pages.
  // PROT_NONE makes these addresses serve as labels only: reading through one faults.
  placeholdersSize_ = ((relocationCount + 1) * 16 + page - 1) & ~(page - 1);
  placeholders_ = mmap(nullptr, placeholdersSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (placeholders_ == MAP_FAILED) {
    // Reset to null because the destructor unmaps whatever is not null, and MAP_FAILED is not
    // null.
    placeholders_ = nullptr;
    imageError_ = "out of address space";
    return false;
  }
  uintptr_t nextPlaceholder = reinterpret_cast<uintptr_t>(placeholders_);

  for (Elf_Scn *scn : relaSections) {
    GElf_Shdr sh;
    gelf_getshdr(scn, &sh);
    Elf_Data *data = elf_getdata(scn, nullptr);
    Elf_Scn *symScn = elf_getscn(elf_, sh.sh_link);
    GElf_Shdr symSh;
    Elf_Data *symData = symScn != nullptr ? elf_getdata(symScn, nullptr) : nullptr;
    // A missing symbol table is not tested here, because relative relocations need no symbol.
    // Those that do need one check symData for themselves.
    if (data == nullptr || symScn == nullptr || gelf_getshdr(symScn, &symSh) == nullptr)
      continue;
    const size_t count = sh.sh_size / sh.sh_entsize;
    for (size_t i = 0; i < count; ++i) {
      GElf_Rela r;
      if (gelf_getrela(data, static_cast<int>(i), &r) == nullptr)
        continue;
      // The whole 8-byte word has to lie in the image, so the last offset accepted is high_ - 8.
      if (r.r_offset < low_ || r.r_offset > high_ - 8)
        continue;
      uint8_t *word = const_cast<uint8_t *>(imageAt(r.r_offset));
      const unsigned type = GELF_R_TYPE(r.r_info);
      const relocation_kinds &k = *relocationsOf(ehdr_.e_machine);
      uint64_t value;
      // The addend is a link address. With a bias of 0x7f0000000000, addend 0x2010 puts
      // 0x7f0000002010 in the word and 0x2010 in relocatedAddresses_. For an irelative word the
      // loader would call the resolver at that address; here the word gets the resolver's address
      // and nothing is run.
      if (type == k.relative || type == k.irelative) {
        value = static_cast<uint64_t>(r.r_addend) + imageBias_;
        relocatedAddresses_.push_back(static_cast<uint64_t>(r.r_addend));
      } else if (type == k.abs64 || type == k.globDat || type == k.jumpSlot || type == k.copy) {
        GElf_Sym sym;
        if (symData == nullptr || gelf_getsym(symData, static_cast<int>(GELF_R_SYM(r.r_info)), &sym) == nullptr)
          continue;
        const char *name = elf_strptr(elf_, symSh.sh_link, sym.st_name);
        std::string symbol = name ? name : "";
        if (type == k.copy) {
          // The loader copies the other module's object here; the bytes of
          // the file (.bss) stay as they are.
          copies_[r.r_offset] = symbol;
          continue;
        }
        // Recorded before the addend is appended to `symbol` below, so relocationSymbol gives the
        // bare name and externalSymbol the name with its offset.
        relocations_[r.r_offset] = symbol;
        const uint64_t addend = type == k.abs64 ? static_cast<uint64_t>(r.r_addend) : 0;
        // A symbol that this file defines is bound to its own definition; no other module is
        // consulted.
        if (sym.st_shndx != SHN_UNDEF) {
          value = sym.st_value + imageBias_ + addend;
          relocatedAddresses_.push_back(sym.st_value + addend);
        } else {
          value = nextPlaceholder + addend;
          if (addend != 0) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "+0x%llx", static_cast<unsigned long long>(addend));
            symbol += buf;
          }
          // The key includes the addend because that sum is what a reader finds in the word. A
          // reference to `table` with addend 0x10 is stored as placeholder + 0x10 and named
          // "table+0x10".
          externals_[value] = symbol;
          nextPlaceholder += 16;
        }
      } else {
        // A word with any other kind of relocation keeps the bytes it has in the file.
        continue;
      }
      // Copied bytewise because nothing guarantees that r_offset is aligned for a 64-bit store.
      std::memcpy(word, &value, sizeof value);
    }
  }
  return true;
}

// Reads the text at a link address, or returns nullopt if the bytes there do not look like a
// string. Code, addresses outside all sections and .bss are refused first; the last is caught by
// vaddr >= end, since sectionAt gives such a section no extent.
std::optional<std::string> elf_module::stringAt(uint64_t vaddr) {
  uint64_t start = 0, end = 0;
  bool code = false;
  if (image() == nullptr || sectionAt(vaddr, &start, &end, &code).empty() || code || vaddr >= end)
    return std::nullopt;
  // Printable ASCII and well-formed UTF-8, up to a NUL inside the section.
  std::string text;
  // How many continuation bytes the current UTF-8 sequence still needs. For C3 A9 the first byte
  // sets it to 1 and the second brings it back to 0. It is tested before the NUL, so a string cut
  // off within a sequence is refused.
  unsigned continuation = 0;
  for (uint64_t a = vaddr; a < end; ++a) {
    const uint8_t c = *imageAt(a);
    if (continuation > 0) {
      if ((c & 0xC0) != 0x80)
        return std::nullopt;
      --continuation;
    } else if (c == 0) {
      return text.empty() ? std::nullopt : std::optional<std::string>(text);
    } else if (c >= 0xC2 && c <= 0xF4) {
      continuation = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    } else if (c < 0x20 || c >= 0x7f) {
      return std::nullopt;
    }
    text += static_cast<char>(c);
  }
  // The section ended without a NUL.
  return std::nullopt;
}

// Read once, on the first call. If the walk over .eh_frame breaks off, the frames read before that
// point are still returned, so callers that need all of them must look at framesError_ too.
const std::vector<frame_description> &elf_module::frames() {
  if (!framesRead_) {
    framesRead_ = true;
    readFrames();
  }
  return frames_;
}

namespace {

// What the FDEs of one CIE share. The defaults are what holds when a letter is absent: absolute
// code addresses without 'R', no LSDA pointer without 'L'. `usable` starts false, so each early
// return of readCie rejects the CIE.
struct cie_info {
  bool usable = false;        // augmentation understood
  bool z = false;
  uint8_t fdeEncoding = ormix::DW_EH_PE_absptr;
  uint8_t lsdaEncoding = ormix::DW_EH_PE_omit;
  bool hasPersonality = false;
  std::string personality;
};

} // namespace

void elf_module::readFrames() {
  using namespace ormix;
  if (image() == nullptr) {
    framesError_ = imageError_;
    return;
  }
  size_t shstrndx = 0;
  elf_getshdrstrndx(elf_, &shstrndx);
  GElf_Shdr ehFrame{};
  bool found = false;
  for (Elf_Scn *scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
    GElf_Shdr sh;
    if (gelf_getshdr(scn, &sh) == nullptr || !(sh.sh_flags & SHF_ALLOC) || sh.sh_type == SHT_NOBITS)
      continue;
    const char *name = elf_strptr(elf_, shstrndx, sh.sh_name);
    if (name != nullptr && std::strcmp(name, ".eh_frame") == 0) {
      ehFrame = sh;
      found = true;
      break;
    }
  }
  // A file without .eh_frame is not an error: it has no frames, and framesError_ stays empty.
  if (!found)
    return;
  if (ehFrame.sh_addr < low_ || ehFrame.sh_addr + ehFrame.sh_size > high_) {
    framesError_ = ".eh_frame lies outside the loaded segments";
    return;
  }

  // The bytes are read in the image, so that pc-relative values come out as
  // image addresses.
  Elf_Data data{};
  // A descriptor made by hand over the image's copy of the section, where an Elf_Data from libelf
  // would give the bytes at some other address. The pointers libdw returns for entries then point
  // into the image.
  data.d_buf = const_cast<uint8_t *>(imageAt(ehFrame.sh_addr));
  data.d_size = ehFrame.sh_size;
  data.d_type = ELF_T_BYTE;

  // UND dynamic symbols with a value name their canonical PLT entries.
  std::map<uint64_t, std::string> pltSymbols;
  for (Elf_Scn *scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
    GElf_Shdr sh;
    if (gelf_getshdr(scn, &sh) == nullptr || sh.sh_type != SHT_DYNSYM || sh.sh_entsize == 0)
      continue;
    Elf_Data *syms = elf_getdata(scn, nullptr);
    for (size_t i = 0; syms != nullptr && i < sh.sh_size / sh.sh_entsize; ++i) {
      GElf_Sym sym;
      if (gelf_getsym(syms, static_cast<int>(i), &sym) != nullptr && sym.st_shndx == SHN_UNDEF && sym.st_value != 0) {
        const char *name = elf_strptr(elf_, sh.sh_link, sym.st_name);
        if (name != nullptr)
          pltSymbols[sym.st_value] = name;
      }
    }
  }
  // Names an address only if it is the exact start of a symbol, as an address inside a function
  // does not identify a routine. The PLT entries come first because indexSymbols leaves undefined
  // symbols out, so lookup() cannot name them.
  auto nameOfCode = [&](uint64_t vaddr) -> std::string {
    auto plt = pltSymbols.find(vaddr);
    if (plt != pltSymbols.end())
      return plt->second;
    const place p = lookup(vaddr);
    return p.symbol.empty() || p.offset != 0 ? std::string() : p.symbol;
  };

  std::map<Dwarf_Off, cie_info> cies;
  // Everything is read through the library's readers, each value within its
  // entry and each indirect slot within the image; what they cannot read
  // makes the CIE unusable, or leaves the FDE out.
  const address_range image = {reinterpret_cast<uintptr_t>(imageAt(low_)), reinterpret_cast<uintptr_t>(imageAt(high_))};
  // Decodes the augmentation, whose data follows the order of its letters: for "zPLR" a
  // personality encoding and pointer, then the LSDA encoding, then the encoding of code addresses.
  // An empty augmentation is usable with the defaults.
  auto readCie = [&](const Dwarf_CIE &cie) {
    cie_info info;
    const char *aug = cie.augmentation;
    if (aug == nullptr || aug[0] != 'z') {
      info.usable = aug != nullptr && aug[0] == '\0';
      return info;
    }
    info.z = true;
    const uintptr_t data = reinterpret_cast<uintptr_t>(cie.augmentation_data);
    byte_cursor c = cursorAt(data, data + cie.augmentation_data_size, image);
    for (const char *a = aug + 1; *a != '\0'; ++a) {
      // These two letters are flags without data of their own.
      if (*a == 'S' || *a == 'B')
        continue;
      // The size of an unknown letter's data is not known either, so nothing after it can be
      // located and the CIE stays unusable.
      if (*a != 'P' && *a != 'L' && *a != 'R')
        return info;
      const uint8_t encoding = readU8(c);
      if (stopped(c))
        return info;
      if (*a == 'L') {
        info.lsdaEncoding = encoding;
      } else if (*a == 'R') {
        // Frame descriptions name their code directly.
        if (encoding & DW_EH_PE_indirect)
          return info;
        info.fdeEncoding = encoding;
      } else {
        info.hasPersonality = true;
        // Through the slot (a DW.ref or GOT word) or straight to the code:
        // the slot first, whose relocation may name the routine.
        byte_cursor throughSlot = c;
        // Without the indirect bit the result is the address of the slot, not its content. This
        // read moves `c` past the pointer; the read through the slot uses the copy, so `c` neither
        // advances twice nor stops because of a bad slot.
        const uintptr_t v = readEncodedPointer(c, encoding & ~DW_EH_PE_indirect);
        if (stopped(c))
          return info;
        if (v != 0 && (encoding & DW_EH_PE_indirect)) {
          const uintptr_t target = readEncodedPointer(throughSlot, encoding);
          if (const std::string *s = relocationSymbol(vaddrOf(v)))
            info.personality = *s;
          else if (stopped(throughSlot))
            ; // a slot outside the image: no name
          else if (const std::string *ext = externalSymbol(target))
            info.personality = *ext;
          else
            info.personality = nameOfCode(vaddrOf(target));
        } else if (v != 0) {
          // Without the indirect bit the pointer is already the address of the code.
          info.personality = nameOfCode(vaddrOf(v));
        }
      }
    }
    info.usable = true;
    return info;
  };

  Dwarf_Off offset = 0;
  // Entries are known by their offset in the section, which is also how an FDE refers to its CIE.
  // dwarf_next_cfi returns 0 for an entry, a positive value at the end and a negative one on an
  // error.
  for (;;) {
    Dwarf_Off next = 0;
    Dwarf_CFI_Entry entry;
    const int rc = dwarf_next_cfi(ehdr_.e_ident, &data, true, offset, &next, &entry);
    if (rc != 0) {
      if (rc < 0)
        framesError_ = std::string(".eh_frame: ") + dwarf_errmsg(-1);
      break;
    }
    if (dwarf_cfi_cie_p(&entry)) {
      cies[offset] = readCie(entry.cie);
    } else {
      auto it = cies.find(entry.fde.CIE_pointer);
      // An FDE may come before its CIE in the section. The CIE is then read out of turn and kept
      // for the other FDEs that use it.
      if (it == cies.end()) {
        Dwarf_Off ignored;
        Dwarf_CFI_Entry cie;
        if (dwarf_next_cfi(ehdr_.e_ident, &data, true, entry.fde.CIE_pointer, &ignored, &cie) == 0 &&
            dwarf_cfi_cie_p(&cie))
          it = cies.emplace(entry.fde.CIE_pointer, readCie(cie.cie)).first;
      }
      if (it != cies.end() && it->second.usable && it->second.fdeEncoding != DW_EH_PE_omit) {
        const cie_info &cie = it->second;
        byte_cursor c = cursorAt(reinterpret_cast<uintptr_t>(entry.fde.start),
                                 reinterpret_cast<uintptr_t>(entry.fde.end), image);
        frame_description fde;
        const uintptr_t start = readEncodedPointer(c, cie.fdeEncoding);
        // The second field is a length, so only the format bits apply. With encoding 0x1b
        // (pc-relative, signed 4 bytes) the start is read relative to its place, and the range as
        // a plain 4-byte number.
        const uintptr_t range = readEncodedPointer(c, cie.fdeEncoding & DW_EH_PE_formatMask);
        fde.start = vaddrOf(start);
        fde.end = fde.start + range;
        fde.hasPersonality = cie.hasPersonality;
        fde.personality = cie.personality;
        // Only a 'z' augmentation puts a length in front of the FDE's own data, and only with 'L'
        // is there an LSDA pointer in that data.
        if (cie.z && cie.lsdaEncoding != DW_EH_PE_omit) {
          // The LSDA pointer, within the augmentation data.
          const uint64_t length = readULEB128(c);
          if (!stopped(c) && length > c.end - c.pos)
            c.failure = read_failure::pastEnd;
          if (!stopped(c) && length > 0) {
            // Narrows the cursor to the augmentation data, so the pointer cannot be read from the
            // call frame instructions that follow it. A pointer of 0 means the function has no
            // table, and fde.lsda is then not set.
            c.end = c.pos + length;
            const uintptr_t lsda = readEncodedPointer(c, cie.lsdaEncoding);
            if (lsda != 0 && !stopped(c))
              fde.lsda = vaddrOf(lsda);
          }
        }
        // A failed read at any point above drops the FDE, so no half-decoded range gets into
        // frames_.
        if (!stopped(c))
          frames_.push_back(fde);
      }
    }
    offset = next;
  }
}

namespace {

// The versions a file needs of others (.gnu.version_r): by version index,
// the file and the version's name.  Offsets come from the file, so each
// step is bounded by the section, and the walk by the number of entries
// the section can hold.
std::map<unsigned, std::pair<std::string, std::string>> versionNeeds(Elf *elf, Elf_Scn *scn) {
  // Walks two levels of linked records: one Verneed per file needed, each with a chain of Vernaux,
  // one per version. Both kinds of link are relative to the record that holds them, and 0 ends a
  // chain.
  std::map<unsigned, std::pair<std::string, std::string>> needs;
  GElf_Shdr sh;
  Elf_Data *data = gelf_getshdr(scn, &sh) != nullptr ? elf_getdata(scn, nullptr) : nullptr;
  if (data == nullptr)
    return needs;
  // The gelf calls take an int offset. One that does not fit becomes -1, which ends the walk.
  auto at = [&](uint64_t offset) { return offset <= static_cast<uint64_t>(INT32_MAX) ? static_cast<int>(offset) : -1; };
  // Offsets that lead back to an earlier record would make the walk endless, so each record read
  // costs one unit. A section of 64 bytes holds four records of 16 and gets a budget of 5.
  size_t budget = data->d_size / sizeof(GElf_Vernaux) + 1;
  uint64_t offset = 0;
  GElf_Verneed vn;
  while (budget > 0 && at(offset) >= 0 && gelf_getverneed(data, at(offset), &vn) != nullptr) {
    --budget;
    const char *file = elf_strptr(elf, sh.sh_link, vn.vn_file);
    uint64_t aux = offset + vn.vn_aux;
    GElf_Vernaux va;
    for (unsigned k = 0; k < vn.vn_cnt && budget > 0 && at(aux) >= 0 &&
                         gelf_getvernaux(data, at(aux), &va) != nullptr;
         ++k) {
      --budget;
      const char *name = elf_strptr(elf, sh.sh_link, va.vna_name);
      // The top bit of a version index is a flag, so it is masked off here, as readSymbols does
      // with the index it looks up.
      needs[va.vna_other & 0x7fff] = {file ? file : "", name ? name : ""};
      if (va.vna_next == 0)
        break;
      aux += va.vna_next;
    }
    if (vn.vn_next == 0)
      break;
    offset += vn.vn_next;
  }
  return needs;
}

} // namespace

const std::vector<elf_symbol> &elf_module::dynamicSymbols() {
  if (!symbolsRead_)
    readSymbols();
  return dynamicSymbols_;
}

const std::vector<elf_symbol> &elf_module::staticSymbols() {
  if (!symbolsRead_)
    readSymbols();
  return staticSymbols_;
}

namespace {

// Sorts positions, not the symbols, so the table keeps its file order. The sort is stable: symbols
// with the same value stay in table order.
std::vector<size_t> byValue(const std::vector<elf_symbol> &table) {
  std::vector<size_t> order(table.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return table[a].value < table[b].value; });
  return order;
}

// Needs `order` sorted by value, as byValue returns it. For values 0x10, 0x20, 0x20 and 0x30,
// address 0x20 gives the two in the middle. The pointers lead into `table` and last as long as it
// is not changed.
std::vector<const elf_symbol *> symbolsAt(const std::vector<elf_symbol> &table, const std::vector<size_t> &order,
                                          uint64_t vaddr) {
  auto first = std::lower_bound(order.begin(), order.end(), vaddr,
                                [&](size_t i, uint64_t v) { return table[i].value < v; });
  std::vector<const elf_symbol *> found;
  for (auto it = first; it != order.end() && table[*it].value == vaddr; ++it)
    found.push_back(&table[*it]);
  return found;
}

} // namespace

std::vector<const elf_symbol *> elf_module::dynamicSymbolsAt(uint64_t vaddr) {
  if (!symbolsRead_)
    readSymbols();
  return symbolsAt(dynamicSymbols_, dynamicByValue_, vaddr);
}

std::vector<const elf_symbol *> elf_module::staticSymbolsAt(uint64_t vaddr) {
  if (!symbolsRead_)
    readSymbols();
  return symbolsAt(staticSymbols_, staticByValue_, vaddr);
}

// Fills both symbol tables and their orders by value in one pass. The version needs are collected
// over all sections first, because their section may come after the symbol table that refers to
// them.
void elf_module::readSymbols() {
  symbolsRead_ = true;
  Elf_Scn *dynsym = nullptr, *symtab = nullptr, *versym = nullptr;
  std::map<unsigned, std::pair<std::string, std::string>> needs;
  for (Elf_Scn *scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
    GElf_Shdr sh;
    if (gelf_getshdr(scn, &sh) == nullptr)
      continue;
    if (sh.sh_type == SHT_DYNSYM && dynsym == nullptr)
      dynsym = scn;
    else if (sh.sh_type == SHT_SYMTAB && symtab == nullptr)
      symtab = scn;
    else if (sh.sh_type == SHT_GNU_versym && versym == nullptr)
      versym = scn;
    else if (sh.sh_type == SHT_GNU_verneed && needs.empty())
      needs = versionNeeds(elf_, scn);
  }
  Elf_Data *versions = versym != nullptr ? elf_getdata(versym, nullptr) : nullptr;
  auto read = [&](Elf_Scn *scn, std::vector<elf_symbol> &out, bool dynamic) {
    GElf_Shdr sh;
    Elf_Data *data = scn != nullptr && gelf_getshdr(scn, &sh) != nullptr ? elf_getdata(scn, nullptr) : nullptr;
    if (data == nullptr)
      return;
    const size_t count = data->d_size / sizeof(Elf64_Sym);
    // Entry 0, the null symbol, is kept, so that position i here is also position i in
    // .gnu.version.
    for (size_t i = 0; i < count && i <= static_cast<size_t>(INT32_MAX); ++i) {
      GElf_Sym sym;
      if (gelf_getsym(data, static_cast<int>(i), &sym) == nullptr)
        break;
      elf_symbol s;
      const char *name = elf_strptr(elf_, sh.sh_link, sym.st_name);
      s.name = name ? name : "";
      s.value = sym.st_value;
      s.size = sym.st_size;
      s.binding = GELF_ST_BIND(sym.st_info);
      s.type = GELF_ST_TYPE(sym.st_info);
      s.visibility = GELF_ST_VISIBILITY(sym.st_other);
      s.defined = sym.st_shndx != SHN_UNDEF;
      GElf_Versym v;
      // Only versions needed from other files are in `needs`. Unversioned symbols, and those with
      // a version this file defines, keep an empty versionFile, which is what exported() in
      // check.cpp tests.
      if (dynamic && versions != nullptr && gelf_getversym(versions, static_cast<int>(i), &v) != nullptr) {
        auto need = needs.find(v & 0x7fff);
        if (need != needs.end()) {
          s.versionFile = need->second.first;
          s.version = need->second.second;
        }
      }
      out.push_back(std::move(s));
    }
  };
  read(dynsym, dynamicSymbols_, true);
  read(symtab, staticSymbols_, false);
  // The orders hold positions in the finished tables, so they are made only after both have been
  // read.
  dynamicByValue_ = byValue(dynamicSymbols_);
  staticByValue_ = byValue(staticSymbols_);
}

const dynamic_entries &elf_module::dynamic() {
  if (!dynamicRead_)
    readDynamic();
  return dynamic_;
}

// Reads the first dynamic section and stops. A file without one, such as a static executable,
// keeps the defaults of dynamic_.
void elf_module::readDynamic() {
  dynamicRead_ = true;
  for (Elf_Scn *scn = elf_nextscn(elf_, nullptr); scn != nullptr; scn = elf_nextscn(elf_, scn)) {
    GElf_Shdr sh;
    if (gelf_getshdr(scn, &sh) == nullptr || sh.sh_type != SHT_DYNAMIC)
      continue;
    Elf_Data *data = elf_getdata(scn, nullptr);
    const size_t count = data != nullptr ? data->d_size / sizeof(Elf64_Dyn) : 0;
    for (size_t i = 0; i < count && i <= static_cast<size_t>(INT32_MAX); ++i) {
      GElf_Dyn d;
      // DT_NULL ends the list; linkers often leave spare entries after it, which mean nothing.
      if (gelf_getdyn(data, static_cast<int>(i), &d) == nullptr || d.d_tag == DT_NULL)
        break;
      auto text = [&]() {
        const char *s = elf_strptr(elf_, sh.sh_link, d.d_un.d_val);
        return std::string(s ? s : "");
      };
      switch (d.d_tag) {
      case DT_NEEDED:
        dynamic_.needed.push_back(text());
        break;
      case DT_SONAME:
        dynamic_.soname = text();
        break;
      case DT_RPATH:
        // The flag is kept beside the text so that an empty path can be told from a missing entry.
        // DT_RUNPATH below is treated the same way.
        dynamic_.hasRpath = true;
        dynamic_.rpath = text();
        break;
      case DT_RUNPATH:
        dynamic_.hasRunpath = true;
        dynamic_.runpath = text();
        break;
      case DT_FLAGS_1:
        dynamic_.noDefaultLibraries = (d.d_un.d_val & DF_1_NODEFLIB) != 0;
        break;
      default:
        break;
      }
    }
    return;
  }
}

} // namespace ormix_trace
