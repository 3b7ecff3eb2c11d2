// module_set.h - the modules of a program, opened as the dynamic loader
// would load them: the executable and the shared objects it needs
// (DT_NEEDED, breadth first, which is the order of the global lookup
// scope), then each module that the program loads with dlopen, with the
// objects it needs that are not loaded yet.
//
// A needed name with a slash is a path.  Any other is searched as glibc's
// loader searches it: in the DT_RPATH of the object that needs it and of the
// objects that loaded that one, up to the executable (unless the object
// that needs it has a DT_RUNPATH), LD_LIBRARY_PATH, that object's
// DT_RUNPATH, /etc/ld.so.cache, and the system directories (neither of
// these two for an object linked with -z nodefaultlib).  $ORIGIN is the
// directory of the object whose list it is in (of the executable, in
// LD_LIBRARY_PATH).  A name that an object already loaded goes by (its
// SONAME, or a name it was needed as) is that object, and so is a file
// already loaded under another name.  A file that is not an ELF file of the
// program's machine (x86-64 or aarch64) is passed over, as the loader passes
// it over.
#ifndef ORMIX_TRACE_MODULE_SET_H
#define ORMIX_TRACE_MODULE_SET_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "elf_module.h"

namespace ormix_trace {

struct program_module {
  std::string name;          // its file name, as the findings name it
  std::string path;          // where it was found
  std::unique_ptr<elf_module> elf;
  bool named = false;        // the program, or a module named on the command line
  bool global = false;       // in the program's global lookup scope
  int loader = -1;           // index of the object that needed it (named modules:
                             // the executable, which loads them); -1: the executable
  std::vector<std::string> neededAs; // the names objects needed it by
  dev_t device = 0;
  ino_t inode = 0;
};

// Opens PROGRAM, then each of MODULES (loaded with dlopen), with everything
// they need; modules[0] is the program.  On failure says why in `error`: a
// file that cannot be read, or a needed object that is not found.
// ROOT is where a program of another machine has its libraries (qemu-user's
// -L root); empty: the host's for a host program, Debian's cross packages'
// root (/usr/aarch64-linux-gnu) for an aarch64 program on an x86-64 host.
bool loadModules(const std::string &program, const std::vector<std::string> &modules,
                 std::vector<program_module> &out, std::string &error, const std::string &root = {});

// The ELF machine this tool runs on (EM_X86_64, EM_AARCH64), and the root
// loadModules takes for a program of `machine` when none is given.
unsigned hostMachine();
std::string targetRoot(unsigned machine);

// Replaces $ORIGIN and ${ORIGIN} in a path with `origin`; false if the path
// holds another dynamic string token ($LIB, $PLATFORM), which is not taken.
bool expandOrigin(std::string &path, const std::string &origin);

// The directories of a search list (DT_RPATH, DT_RUNPATH, LD_LIBRARY_PATH:
// colon-separated, an empty entry being the current directory), expanded;
// an entry that does not expand is left out.
std::vector<std::string> searchDirectories(const std::string &list, const std::string &origin);

} // namespace ormix_trace

#endif // ORMIX_TRACE_MODULE_SET_H
