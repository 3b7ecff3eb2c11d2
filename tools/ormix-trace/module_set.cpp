// module_set.cpp - finding and opening a program's modules (module_set.h
// has the search order).
#include "module_set.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

namespace ormix_trace {

namespace {

// glibc's loader on x86-64 Debian: `ld.so --help` lists them.
const char *const kSystemDirectories[] = {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib", "/usr/lib"};
// and on aarch64 Debian.
const char *const kAArch64SystemDirectories[] = {"/lib/aarch64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/lib",
                                                 "/usr/lib"};
constexpr const char kCachePath[] = "/etc/ld.so.cache";

// The machine this tool runs on: its own programs' modules are the host's.
#if defined(__x86_64__)
constexpr unsigned kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kHostMachine = EM_AARCH64;
#else
constexpr unsigned kHostMachine = EM_NONE;
#endif

// Where another machine's libraries are on this host when no root is given:
// Debian's cross packages (libc6-dev-arm64-cross, ...), whose root qemu-user
// is pointed at with -L.
std::string defaultRoot(unsigned machine) {
  if (machine == kHostMachine)
    return {};
  if (machine == EM_AARCH64)
    return "/usr/aarch64-linux-gnu";
  return {};
}

std::string directoryOf(const std::string &path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileName(const std::string &path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string absolute(const std::string &path) {
  if (!path.empty() && path[0] == '/')
    return path;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr)
    return path;
  return std::string(cwd) + "/" + path;
}

// What a file is, before it is opened as a module: missing (it does not
// open: *openError says why; or it is no regular file, and *openError is
// 0), no x86-64 ELF file, or one the loader would take.  (Opened without
// blocking: a FIFO on a search path must not stop the search.)
enum class candidate { missing, foreign, usable };

candidate probe(const std::string &path, dev_t &device, ino_t &inode, int *openError = nullptr,
                unsigned machine = EM_X86_64) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (openError != nullptr)
    *openError = fd < 0 ? errno : 0;
  if (fd < 0)
    return candidate::missing;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return candidate::missing;
  }
  device = st.st_dev;
  inode = st.st_ino;
  Elf64_Ehdr h;
  const bool read = pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
  ::close(fd);
  if (!read || std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 || h.e_ident[EI_CLASS] != ELFCLASS64 ||
      h.e_machine != machine)
    return candidate::foreign;
  return candidate::usable;
}

// /etc/ld.so.cache, as ldconfig writes it ("glibc-ld.so.cache1.1"): a
// header, then entries { int32 flags; uint32 key, value, osversion;
// uint64 hwcap; } whose key (the SONAME) and value (the path) are offsets
// of strings from the start of the file.
class library_cache {
public:
  library_cache() {
    const int fd = ::open(kCachePath, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 && bytes_.size() < (64u << 20))
      bytes_.append(buf, static_cast<size_t>(n));
    ::close(fd);
  }

  // The paths the cache gives for `name`, in its order: x86-64 libc6
  // entries without a hardware-capability subdirectory.
  std::vector<std::string> lookup(const std::string &name) const {
    constexpr char kMagic[] = "glibc-ld.so.cache1.1";
    constexpr size_t kHeader = 48, kEntry = 24, kMagicSize = sizeof kMagic - 1;
    constexpr int32_t kLibc6X8664 = 0x0303; // FLAG_ELF_LIBC6 | FLAG_X8664_LIB64
    std::vector<std::string> paths;
    if (bytes_.size() < kHeader || bytes_.compare(0, kMagicSize, kMagic) != 0)
      return paths;
    uint32_t count = 0;
    std::memcpy(&count, bytes_.data() + kMagicSize, sizeof count);
    if (count > (bytes_.size() - kHeader) / kEntry)
      return paths;
    for (uint32_t i = 0; i < count; ++i) {
      const char *e = bytes_.data() + kHeader + i * kEntry;
      int32_t flags;
      uint32_t key, value;
      uint64_t hwcap;
      std::memcpy(&flags, e, 4);
      std::memcpy(&key, e + 4, 4);
      std::memcpy(&value, e + 8, 4);
      std::memcpy(&hwcap, e + 16, 8);
      if (flags != kLibc6X8664 || hwcap != 0 || string(key) != name)
        continue;
      const std::string path = string(value);
      if (!path.empty())
        paths.push_back(path);
    }
    return paths;
  }

private:
  // The NUL-terminated string at `offset`, or empty if it does not end in the file.
  std::string string(uint32_t offset) const {
    if (offset >= bytes_.size())
      return {};
    const size_t end = bytes_.find('\0', offset);
    return end == std::string::npos ? std::string() : bytes_.substr(offset, end - offset);
  }

  std::string bytes_;
};

class loader {
public:
  loader(std::vector<program_module> &modules, std::string &error, std::string root)
      : modules_(modules), error_(error), root_(std::move(root)) {
    if (const char *list = getenv("LD_LIBRARY_PATH"))
      libraryPath_ = list;
  }

  // The program's machine and the root its libraries are found in, once
  // the program is open: a program of another machine is searched as its
  // loader would search under qemu-user's -L root (the root's copy of a
  // path first, then the path itself), without this host's cache.
  void settleTarget() {
    machine_ = modules_[0].elf->machine();
    if (root_.empty())
      root_ = defaultRoot(machine_);
  }

  // Opens a module named on the command line (the program first); its index.
  int openNamed(const std::string &path, bool global) {
    dev_t device = 0;
    ino_t inode = 0;
    int openError = 0;
    if (probe(path, device, inode, &openError) == candidate::missing) {
      error_ = path + ": " + (openError != 0 ? std::strerror(openError) : "not a regular file");
      return -1;
    }
    if (const int known = loaded(device, inode); known >= 0) {
      modules_[known].named = true;
      return known;
    }
    const int index = add(path, device, inode, modules_.empty() ? -1 : 0, global);
    if (index >= 0)
      modules_[index].named = true;
    return index;
  }

  // Loads what modules_[first] needs, and what those need, breadth first.
  bool loadNeeded(int first, bool global) {
    std::deque<int> queue = {first};
    while (!queue.empty()) {
      const int index = queue.front();
      queue.pop_front();
      const std::vector<std::string> needed = modules_[index].elf->dynamic().needed;
      for (const std::string &name : needed) {
        const size_t before = modules_.size();
        const int found = find(name, index, global);
        if (found < 0)
          return false;
        if (modules_.size() > before)
          queue.push_back(found);
      }
    }
    return true;
  }

private:
  int loaded(dev_t device, ino_t inode) const {
    for (size_t i = 0; i < modules_.size(); ++i)
      if (modules_[i].device == device && modules_[i].inode == inode)
        return static_cast<int>(i);
    return -1;
  }

  int add(const std::string &path, dev_t device, ino_t inode, int by, bool global) {
    std::string error;
    std::unique_ptr<elf_module> elf = elf_module::open(path, error);
    if (!elf) {
      error_ = error;
      return -1;
    }
    program_module m;
    m.name = fileName(path);
    m.path = path;
    m.elf = std::move(elf);
    m.global = global;
    m.loader = by;
    m.device = device;
    m.inode = inode;
    modules_.push_back(std::move(m));
    return static_cast<int>(modules_.size() - 1);
  }

  std::string origin(int index) const {
    if (index == 0) {
      char resolved[PATH_MAX];
      if (realpath(modules_[0].path.c_str(), resolved) != nullptr)
        return directoryOf(resolved);
    }
    return directoryOf(absolute(modules_[index].path));
  }

  // The candidate paths for `name` needed by modules_[by], in the loader's order.
  std::vector<std::string> candidates(const std::string &name, int by) const {
    std::vector<std::string> paths;
    auto addDirectories = [&](const std::vector<std::string> &dirs) {
      for (const std::string &dir : dirs)
        paths.push_back(dir + "/" + name);
    };
    const dynamic_entries &needer = modules_[by].elf->dynamic();
    if (!needer.hasRunpath) {
      bool executableSeen = false;
      for (int m = by; m >= 0; m = modules_[m].loader) {
        executableSeen = executableSeen || m == 0;
        const dynamic_entries &d = modules_[m].elf->dynamic();
        if (d.hasRpath)
          addDirectories(searchDirectories(d.rpath, origin(m)));
      }
      if (!executableSeen && modules_[0].elf->dynamic().hasRpath)
        addDirectories(searchDirectories(modules_[0].elf->dynamic().rpath, origin(0)));
    }
    if (!libraryPath_.empty())
      addDirectories(searchDirectories(libraryPath_, origin(0)));
    if (needer.hasRunpath)
      addDirectories(searchDirectories(needer.runpath, origin(by)));
    if (!needer.noDefaultLibraries) {
      if (machine_ == kHostMachine && root_.empty())
        for (const std::string &path : cache_.lookup(name))
          paths.push_back(path);
      if (machine_ == EM_AARCH64)
        for (const char *dir : kAArch64SystemDirectories)
          paths.push_back(std::string(dir) + "/" + name);
      else
        for (const char *dir : kSystemDirectories)
          paths.push_back(std::string(dir) + "/" + name);
    }
    if (root_.empty())
      return paths;
    std::vector<std::string> rooted;
    for (const std::string &path : paths) {
      if (!path.empty() && path[0] == '/')
        rooted.push_back(root_ + path);
      rooted.push_back(path);
    }
    return rooted;
  }

  // The module that `name`, needed by modules_[by], is: loaded already, or
  // found and opened now.
  int find(const std::string &name, int by, bool global) {
    for (size_t i = 0; i < modules_.size(); ++i) {
      const program_module &m = modules_[i];
      if (m.elf->dynamic().soname == name || m.path == name)
        return static_cast<int>(i);
      for (const std::string &alias : m.neededAs)
        if (alias == name)
          return static_cast<int>(i);
    }
    std::vector<std::string> paths;
    if (name.find('/') == std::string::npos)
      paths = candidates(name, by);
    else if (std::string path = name; expandOrigin(path, origin(by)))
      paths.push_back(path);
    for (const std::string &path : paths) {
      dev_t device = 0;
      ino_t inode = 0;
      if (probe(path, device, inode, nullptr, machine_) != candidate::usable)
        continue;
      int index = loaded(device, inode);
      if (index < 0)
        index = add(path, device, inode, by, global);
      if (index >= 0)
        modules_[index].neededAs.push_back(name);
      return index;
    }
    error_ = "cannot find " + name + ", which " + modules_[by].name + " needs";
    return -1;
  }

  std::vector<program_module> &modules_;
  std::string &error_;
  std::string libraryPath_;
  library_cache cache_;
  std::string root_;
  unsigned machine_ = EM_X86_64;
};

} // namespace

bool expandOrigin(std::string &entry, const std::string &origin) {
  std::string out;
  size_t at = 0;
  while (at < entry.size()) {
    if (entry.compare(at, 9, "${ORIGIN}") == 0) {
      out += origin;
      at += 9;
    } else if (entry.compare(at, 7, "$ORIGIN") == 0 &&
               (at + 7 == entry.size() || !(std::isalnum(static_cast<unsigned char>(entry[at + 7])) || entry[at + 7] == '_'))) {
      out += origin;
      at += 7;
    } else if (entry[at] == '$') {
      return false;
    } else {
      out += entry[at++];
    }
  }
  entry = out;
  return true;
}

std::vector<std::string> searchDirectories(const std::string &list, const std::string &origin) {
  std::vector<std::string> dirs;
  size_t start = 0;
  for (;;) {
    const size_t colon = list.find(':', start);
    std::string entry = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (expandOrigin(entry, origin))
      dirs.push_back(entry.empty() ? "." : entry);
    if (colon == std::string::npos)
      break;
    start = colon + 1;
  }
  return dirs;
}

bool loadModules(const std::string &program, const std::vector<std::string> &modules,
                 std::vector<program_module> &out, std::string &error, const std::string &root) {
  out.clear();
  loader l(out, error, root);
  if (l.openNamed(program, true) < 0)
    return false;
  l.settleTarget();
  if (!l.loadNeeded(0, true))
    return false;
  for (const std::string &path : modules) {
    const size_t before = out.size();
    const int index = l.openNamed(path, false);
    if (index < 0)
      return false;
    if (out.size() > before && !l.loadNeeded(index, false))
      return false;
  }
  return true;
}

unsigned hostMachine() { return kHostMachine; }

std::string targetRoot(unsigned machine) { return defaultRoot(machine); }

} // namespace ormix_trace
