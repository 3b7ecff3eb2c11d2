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
 *
 * A record is written before anything the module does, so it is in the pipe
 * before any trace line that names the module's addresses.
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
  return 0; /* no symbol bindings to audit */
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
  if (high == 0)
    return;
  struct rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < high &&
      high - limit.rlim_cur < low)
    low = high - limit.rlim_cur;
  char record[64];
  int n = snprintf(record, sizeof record, "S %lx %lx", low, high);
  send_record(record, (size_t)n + 1);
}
