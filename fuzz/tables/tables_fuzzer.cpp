// tables_fuzzer.cpp - fuzzing ormix-trace's reading of .eh_frame and of the
// exception tables, on corrupted copies of real programs.
//
// The templates are small programs built from template.ll (PIC, static, the
// large code model, basic-block sections) and from the hand-written tables
// of lit-test/ormix-trace/lsda-encodings.s.  The first byte of an input
// picks one; the bytes after it overwrite, in order, its .eh_frame, its
// .gcc_except_table, and then what `ormix-trace check` reads besides:
// .dynamic, .dynsym, .dynstr, .gnu.version and .gnu.version_r (a short
// input leaves the rest of them as they were, the bytes of a long one past
// them all are not used).  The patched file goes to a memfd, and the tool's
// own reading code reads it as `ormix-trace lsda` does: the frame
// descriptions, every table (the dump and the problem lines of --check),
// and each table's lpStart as the trace annotation asks for it; then as
// `ormix-trace check` does, with the stub library the templates link: the
// search lists of its dynamic section, and every finding on the two (the
// search itself, which walks the file system, is not run).  What it prints
// is not checked; a crash, a
// sanitizer report, a hang (libFuzzer's -timeout) or a memory blow-up
// (-rss_limit_mb) is the failure.
#include <dirent.h>
#include <fcntl.h>
#include <gelf.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check.h"
#include "elf_module.h"
#include "module_set.h"
#include "names.h"
#include "tables.h"

namespace {

struct section_span {
  size_t offset = 0, size = 0;
};

// The sections an input overwrites, in order; the first two every
// template has.
const char *const kPatched[] = {".eh_frame", ".gcc_except_table", ".dynamic", ".dynsym",
                                ".dynstr",   ".gnu.version",      ".gnu.version_r"};
constexpr size_t kPatchedCount = sizeof kPatched / sizeof kPatched[0];

struct template_file {
  std::string name;
  std::vector<uint8_t> bytes;
  section_span sections[kPatchedCount];
};

std::vector<template_file> gTemplates;

[[noreturn]] void die(const std::string &what) {
  std::fprintf(stderr, "tables fuzzer: %s\n", what.c_str());
  std::abort();
}

section_span sectionOf(Elf *elf, const char *wanted) {
  size_t shstrndx = 0;
  elf_getshdrstrndx(elf, &shstrndx);
  for (Elf_Scn *scn = elf_nextscn(elf, nullptr); scn != nullptr; scn = elf_nextscn(elf, scn)) {
    GElf_Shdr sh;
    const char *name = gelf_getshdr(scn, &sh) ? elf_strptr(elf, shstrndx, sh.sh_name) : nullptr;
    if (name != nullptr && std::strcmp(name, wanted) == 0)
      return {static_cast<size_t>(sh.sh_offset), static_cast<size_t>(sh.sh_size)};
  }
  return {};
}

template_file loadTemplate(const std::string &dir, const std::string &name) {
  template_file t;
  t.name = name;
  const std::string path = dir + "/" + name;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr)
    die("cannot read " + path);
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
    t.bytes.insert(t.bytes.end(), buf, buf + n);
  std::fclose(f);
  elf_version(EV_CURRENT);
  Elf *elf = elf_memory(reinterpret_cast<char *>(t.bytes.data()), t.bytes.size());
  if (elf == nullptr)
    die(path + ": not ELF");
  for (size_t i = 0; i < kPatchedCount; ++i)
    t.sections[i] = sectionOf(elf, kPatched[i]);
  elf_end(elf);
  if (t.sections[0].size == 0 || t.sections[1].size == 0)
    die(path + ": no .eh_frame or .gcc_except_table");
  return t;
}

// The templates, in the order of their names (the order the seeds' first
// bytes assume).
void loadTemplates() {
  const std::string dir = ORMIX_FUZZ_TEMPLATE_DIR;
  DIR *d = opendir(dir.c_str());
  if (d == nullptr)
    die("no template folder " + dir);
  std::vector<std::string> names;
  while (const dirent *e = readdir(d))
    if (std::strncmp(e->d_name, "template-", 9) == 0)
      names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string &name : names)
    gTemplates.push_back(loadTemplate(dir, name));
  if (gTemplates.empty())
    die("no templates in " + dir);
}

void overwrite(std::vector<uint8_t> &file, const section_span &s, const uint8_t *&data, size_t &size) {
  const size_t n = std::min(size, s.size);
  std::memcpy(file.data() + s.offset, data, n);
  data += n;
  size -= n;
}

// What `ormix-trace lsda [--check]` and the trace annotation read of a file.
void readAsTheToolDoes(const std::string &path) {
  using namespace ormix_trace;
  std::string error;
  std::unique_ptr<elf_module> module = elf_module::open(path, error);
  if (!module)
    return;
  module_names names(*module, "");
  const table_listing listing = readTables(names);
  std::string out;
  for (const exception_table &table : listing.tables) {
    printTable(table, out);
    for (const table_problem &p : table.problems)
      out += table.name + ": " + p.text + "\n";
    for (const table_fragment &f : table.fragments) {
      uint64_t lpStart = 0;
      tableLpStart(*module, f.fde.lsda, lpStart);
    }
  }
  for (const std::string &name : listing.withoutTable)
    out += name + ": no exception table\n";
}

// What `ormix-trace check` reads of the file and of the library it links.
void checkAsTheToolDoes(const std::string &path) {
  using namespace ormix_trace;
  std::vector<program_module> modules(2);
  const std::string paths[2] = {path, std::string(ORMIX_FUZZ_TEMPLATE_DIR) + "/libstub.so"};
  for (size_t i = 0; i < 2; ++i) {
    std::string error;
    modules[i].elf = elf_module::open(paths[i], error);
    if (!modules[i].elf)
      return;
    modules[i].name = i == 0 ? "program" : "libstub.so";
    modules[i].global = true;
    modules[i].loader = static_cast<int>(i) - 1;
  }
  modules[0].named = true;
  const dynamic_entries &d = modules[0].elf->dynamic();
  searchDirectories(d.rpath, "/origin");
  searchDirectories(d.runpath, "/origin");
  for (std::string name : d.needed)
    expandOrigin(name, "/origin");
  checkModules(modules);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (gTemplates.empty())
    loadTemplates();
  if (size == 0)
    return 0;
  const template_file &t = gTemplates[data[0] % gTemplates.size()];
  ++data;
  --size;
  std::vector<uint8_t> file = t.bytes;
  for (const section_span &section : t.sections)
    overwrite(file, section, data, size);

  const int fd = memfd_create("template", MFD_CLOEXEC);
  if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()))
    die("cannot write the patched file");
  readAsTheToolDoes("/proc/self/fd/" + std::to_string(fd));
  checkAsTheToolDoes("/proc/self/fd/" + std::to_string(fd));
  close(fd);
  return 0;
}
