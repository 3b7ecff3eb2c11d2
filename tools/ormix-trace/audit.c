/* ormix-trace-audit.so: tells ormix-trace where each module of the program
 * it runs was loaded.
 *
 * ormix-trace names this object in LD_AUDIT, so the dynamic loader calls it
 * for every module it maps: the program, its libraries, and every later
 * dlopen, before any code of that module runs.  Each load and unload is one
 * record written to the descriptor that ORMIX_TRACE_FD names:
 *
 *     H <pid>\0                      a process image starts (also after exec)
 *     L <bias> <main> <path>\0       a module, load bias in hex, main 1 for
 *                                    the program itself
 *     U <bias> <path>\0              the module was unloaded
 *     S <low> <high>\0               the main thread's stack, as far as
 *                                    its size limit lets it grow
 *     R <type>\0                     the library raises an exception: its
 *                                    type identity (the payload's first
 *                                    word), in hex
 *     C ... / E ...                  a crash, a change of descriptor 2
 *                                    (audit_watch.c)
 *
 * A record is written before anything the module does, so it is in the pipe
 * before any trace line that names the module's addresses.  A raise record
 * is written after the library's raise line and before the search's first
 * line: the trace names the exception's type, but not where it lies.
 *
 * For the raise records the auditor binds one symbol: every module's
 * _Unwind_RaiseException (in practice the library's own PLT slot, lazily or
 * at load) is bound to raise_hook below, which writes the record and jumps
 * to the unwinder's routine with the registers and the stack as they were,
 * so the unwinder, the trace and the report see no difference.  The hook
 * sits between the library and the unwinder, not between the program and
 * __ormix_raise, because a program may call __ormix_raise through its GOT
 * (-fno-plt), a binding the loader does not hand to auditors; the library's
 * one call of the unwinder serves every raise and every rethrow alike.
 *
 * Before each record the descriptor is checked to still be that pipe.
 * ORMIX_TRACE_FD is "FD:PID": only the process that ormix-trace started
 * reports; any other process that inherits the variable (the program's own
 * children) leaves the descriptor alone, so the auditor writes nothing
 * there and asks the loader for nothing (la_version answers 0).  The
 * auditor binds no symbols, so the loader resolves everything as usual.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "audit_watch.h"
#include "ormix_personality.h"

static int report_fd = -1;
static dev_t report_dev;
static ino_t report_ino;

/* The descriptor is still the tool's pipe: a program may close it and open
 * a file of its own under the same number, which must not get our records. */
static int still_ours(void) {
  struct stat st;
  return fstat(report_fd, &st) == 0 && st.st_dev == report_dev && st.st_ino == report_ino;
}

static void send_record(const char *record, size_t size) {
  if (report_fd < 0 || !still_ours()) {
    report_fd = -1;
    return;
  }
  while (size > 0) {
    ssize_t n = write(report_fd, record, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      report_fd = -1; /* the tool is gone: stop reporting */
      return;
    }
    record += n;
    size -= (size_t)n;
  }
}

void ormix_trace_send_record(const char *record, size_t size) { send_record(record, size); }

unsigned int la_version(unsigned int version) {
  const char *setting = getenv("ORMIX_TRACE_FD");
  if (setting == NULL)
    return 0;
  char *end;
  long fd = strtol(setting, &end, 10);
  if (end == setting || *end != ':' || fd < 0)
    return 0;
  long pid = strtol(end + 1, &end, 10);
  if (*end != '\0' || pid != (long)getpid())
    return 0;
  struct stat st;
  if (fstat((int)fd, &st) != 0 || !S_ISFIFO(st.st_mode))
    return 0;
  report_fd = (int)fd;
  report_dev = st.st_dev;
  report_ino = st.st_ino;
  char record[64];
  int n = snprintf(record, sizeof record, "H %ld", pid);
  send_record(record, (size_t)n + 1);
  if (report_fd < 0)
    return 0;
  ormix_trace_watch_stderr();
  return version < LAV_CURRENT ? version : LAV_CURRENT;
}

static void report(char kind, const struct link_map *map) {
  if (report_fd < 0)
    return;
  const char *path = map->l_name;
  int is_main = 0;
  char exe[4096];
  if (path == NULL || path[0] == '\0') {
    /* The program itself has no name in its link map. */
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
      return;
    exe[n] = '\0';
    path = exe;
    is_main = 1;
  }
  char record[4096 + 64];
  int n = kind == 'L'
              ? snprintf(record, sizeof record, "L %lx %d %s", (unsigned long)map->l_addr, is_main, path)
              : snprintf(record, sizeof record, "U %lx %s", (unsigned long)map->l_addr, path);
  if (n < 0 || (size_t)n >= sizeof record)
    return;
  send_record(record, (size_t)n + 1);
}

unsigned int la_objopen(struct link_map *map, Lmid_t lmid, uintptr_t *cookie) {
  (void)lmid;
  *cookie = (uintptr_t)map;
  report('L', map);
  /* The loader asks la_symbind64 about a binding only if both ends say so. */
  return report_fd < 0 ? 0 : LA_FLG_BINDFROM | LA_FLG_BINDTO;
}

/* The unwinder's _Unwind_RaiseException, where raise_hook goes on. */
__attribute__((visibility("hidden"))) uintptr_t ormix_trace_raise_target;

/* Called by raise_hook with the routine's argument: writes the raise record
 * if the object is one of the library's.  Formats by hand: it runs inside
 * the program, wherever the program raises. */
__attribute__((visibility("hidden"))) void ormix_trace_raised(const struct _Unwind_Exception *object) {
  if (report_fd < 0 || object == NULL || object->exception_class != ORMIX_EXCEPTION_CLASS)
    return;
  ormix_trace_check_stderr();
  const ormix_raised_exception *raised = (const ormix_raised_exception *)object;
  uintptr_t type = raised->ormix.typeinfo;
  char record[2 + 2 * sizeof type + 1];
  char digits[2 * sizeof type];
  size_t n = 0;
  do {
    digits[n++] = "0123456789abcdef"[type & 0xf];
    type >>= 4;
  } while (type != 0);
  size_t size = 0;
  record[size++] = 'R';
  record[size++] = ' ';
  while (n > 0)
    record[size++] = digits[--n];
  record[size++] = '\0';
  send_record(record, size);
}

/* The hook itself, on x86-64 (raise_hook_aarch64.S is AArch64's): entered
 * by the caller's `call` (through its PLT slot),
 * it keeps the argument registers and the stack's alignment around the call
 * of ormix_trace_raised, then jumps on with the caller's return address
 * still on top, so no frame of its own stays on the stack. */
__attribute__((visibility("hidden"))) void raise_hook(void);
#if defined(__x86_64__)
__asm__(".text\n"
        ".p2align 4\n"
        ".globl raise_hook\n"
        ".hidden raise_hook\n"
        ".type raise_hook, @function\n"
        "raise_hook:\n"
        ".cfi_startproc\n"
        "  endbr64\n"
        "  pushq %rdi\n"
        ".cfi_adjust_cfa_offset 8\n"
        "  pushq %rsi\n"
        ".cfi_adjust_cfa_offset 8\n"
        "  pushq %rdx\n"
        ".cfi_adjust_cfa_offset 8\n"
        "  pushq %rcx\n"
        ".cfi_adjust_cfa_offset 8\n"
        "  pushq %r8\n"
        ".cfi_adjust_cfa_offset 8\n"
        "  pushq %r9\n"
        ".cfi_adjust_cfa_offset 8\n"
        "  pushq %rax\n"  /* seven words on the return address: 16-aligned */
        ".cfi_adjust_cfa_offset 8\n"
        "  call ormix_trace_raised\n"
        "  popq %rax\n"
        ".cfi_adjust_cfa_offset -8\n"
        "  popq %r9\n"
        ".cfi_adjust_cfa_offset -8\n"
        "  popq %r8\n"
        ".cfi_adjust_cfa_offset -8\n"
        "  popq %rcx\n"
        ".cfi_adjust_cfa_offset -8\n"
        "  popq %rdx\n"
        ".cfi_adjust_cfa_offset -8\n"
        "  popq %rsi\n"
        ".cfi_adjust_cfa_offset -8\n"
        "  popq %rdi\n"
        ".cfi_adjust_cfa_offset -8\n"
        "  jmp *ormix_trace_raise_target(%rip)\n"
        ".cfi_endproc\n"
        ".size raise_hook, .-raise_hook\n");
#endif

uintptr_t la_symbind64(Elf64_Sym *sym, unsigned int ndx, uintptr_t *refcook, uintptr_t *defcook,
                       unsigned int *flags, const char *symname) {
  (void)ndx;
  (void)refcook;
  (void)defcook;
  (void)flags;
  if (report_fd < 0 || strcmp(symname, "_Unwind_RaiseException") != 0)
    return sym->st_value;
  /* One unwinder per process: the first binding names it. */
  if (ormix_trace_raise_target == 0)
    ormix_trace_raise_target = sym->st_value;
  if (sym->st_value != ormix_trace_raise_target)
    return sym->st_value;
  return (uintptr_t)&raise_hook;
}

unsigned int la_objclose(uintptr_t *cookie) {
  report('U', (const struct link_map *)*cookie);
  return 0;
}

/* Once the program's first modules are loaded, before its own code runs:
 * the stack the unwinder's contexts live on. */
void la_preinit(uintptr_t *cookie) {
  (void)cookie;
  if (report_fd < 0)
    return;
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0)
    return;
  char buf[8192];
  size_t used = 0;
  unsigned long low = 0, high = 0;
  for (;;) {
    ssize_t n = read(maps, buf + used, sizeof buf - 1 - used);
    if (n <= 0)
      break;
    used += (size_t)n;
    buf[used] = '\0';
    char *line = buf, *newline;
    while ((newline = strchr(line, '\n')) != NULL) {
      *newline = '\0';
      if (strstr(line, "[stack]") != NULL)
        sscanf(line, "%lx-%lx", &low, &high);
      line = newline + 1;
    }
    used = strlen(line);
    memmove(buf, line, used);
  }
  close(maps);
  if (high == 0) {
    ormix_trace_watch_crashes(0, 0);
    return;
  }
  struct rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < high &&
      high - limit.rlim_cur < low)
    low = high - limit.rlim_cur;
  ormix_trace_watch_crashes(low, high);
  char record[64];
  int n = snprintf(record, sizeof record, "S %lx %lx", low, high);
  send_record(record, (size_t)n + 1);
}
