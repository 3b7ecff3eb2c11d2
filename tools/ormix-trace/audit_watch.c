/* audit_watch.c - the audit helper's watch on how the program ends and on
 * where its trace goes.
 *
 * Crashes.  For SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT a handler
 * (on a stack of its own, so that an overflowed stack still gets one)
 * writes one record and lets the signal end the program as it would have:
 *
 *     C <pid> <signal> <pc> <sp> [f <lr> <return>... m <word>...]
 *       s <word>...\0
 *                              in hex: the process (a child forked without
 *                              exec keeps the handler), the interrupted pc
 *                              and sp; then
 *       f                      AArch64: the link register as it was (a
 *                              leaf's return address, or one the function
 *                              has saved or spent already), then the
 *                              return address of each frame record of the
 *                              chain from x29 outward; the frames of code
 *                              that keeps no records are not among them
 *       m                      AArch64: the words at sp, sp + 8, ..., all
 *                              of them, at most kFrameWords: the crashing
 *                              frame, where its call-frame information
 *                              may put its return address
 *       s                      the words on the stack above sp that could
 *                              be code addresses (a scan: stale words
 *                              too)
 *                              On AArch64 every word of them is sent
 *                              without its pointer-authentication
 *                              signature.
 *
 * The tool reads the routine from them (run_notes.cpp); only a program that
 * does die of the signal gets its line.  The handler then puts back the
 * action it found at start-up (the default; a program that installs its
 * own handler later replaces this one, and its handler decides) and raises
 * the signal again, blocked until the handler returns: the process ends by
 * the same signal, with the same core-file rules, and a debugger or an
 * emulator sees nothing but a signal delivered twice.  No ptrace.
 *
 * The stack is read only on the main thread, between sp and the stack's
 * top as la_preinit measured it, and only as far as its pages are mapped
 * (mincore: an overflowed stack's sp may lie below them): the scan at most
 * kScanBytes, the chain at most kScanBytes / 16 records, each above the one
 * before (a frame pointer that goes elsewhere ends it: code built without
 * frame records may hold anything in x29).
 *
 * Descriptor 2.  The library writes its trace to descriptor 2 whatever it
 * is.  At each raise the helper compares it with what it was when the
 * program started (the tool's pipe); when that changes it writes
 *
 *     E closed\0                  descriptor 2 is closed
 *     E <path>\0                  descriptor 2 is this file now
 *
 * once per change, so the tool can say where that raise's trace went.
 */
#define _GNU_SOURCE
#include "audit_watch.h"

#include <signal.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

/* ---- descriptor 2 ------------------------------------------------------- */

static int err_known;      /* 0: closed, 1: a file, at the last look */
static dev_t err_dev;
static ino_t err_ino;

void ormix_trace_watch_stderr(void) {
  struct stat st;
  err_known = fstat(STDERR_FILENO, &st) == 0;
  if (err_known) {
    err_dev = st.st_dev;
    err_ino = st.st_ino;
  }
}

void ormix_trace_check_stderr(void) {
  struct stat st;
  const int open = fstat(STDERR_FILENO, &st) == 0;
  if (open == err_known && (!open || (st.st_dev == err_dev && st.st_ino == err_ino)))
    return;
  err_known = open;
  char record[4096 + 8] = "E ";
  size_t size = 2;
  if (!open) {
    memcpy(record + size, "closed", 6);
    size += 6;
  } else {
    err_dev = st.st_dev;
    err_ino = st.st_ino;
    const ssize_t n = readlink("/proc/self/fd/2", record + size, sizeof record - size - 1);
    if (n <= 0) {
      memcpy(record + size, "?", 1);
      size += 1;
    } else {
      size += (size_t)n;
    }
  }
  record[size++] = '\0';
  ormix_trace_send_record(record, size);
}

/* ---- crashes ------------------------------------------------------------ */

enum {
  kScanBytes = 32768,
  kFrameWords = 512,
  kRecordSize = 24 + 3 * 17 + 3 * 2 + (1 + kScanBytes / 16 + kFrameWords + kScanBytes / 8) * 17
};

static const int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
static struct sigaction previous[sizeof kSignals / sizeof kSignals[0]];
static unsigned long stack_low, stack_high;
static char alternate_stack[65536];
static char record[kRecordSize];

static size_t put_hex(char *out, uintptr_t v) {
  char digits[2 * sizeof v];
  size_t n = 0, size = 0;
  do {
    digits[n++] = "0123456789abcdef"[v & 0xf];
    v >>= 4;
  } while (v != 0);
  while (n > 0)
    out[size++] = digits[--n];
  return size;
}

static int mapped(uintptr_t page, long page_size) {
  unsigned char vec;
  return mincore((void *)page, (size_t)page_size, &vec) == 0;
}

static size_t put_word(size_t size, uintptr_t word) {
  record[size++] = ' ';
  return size + put_hex(record + size, word);
}

#if defined(__aarch64__)
/* Whether [at, at + size) lies on the main thread's stack, at sp or above,
 * on mapped pages. */
static int readable(uintptr_t at, size_t size, uintptr_t sp) {
  if (at < sp || at >= stack_high || stack_high - at < size)
    return 0;
  const long page_size = sysconf(_SC_PAGESIZE);
  const uintptr_t mask = ~(uintptr_t)(page_size - 1);
  return mapped(at & mask, page_size) && mapped((at + size - 1) & mask, page_size);
}

/* A return address without its pointer-authentication signature: XPACLRI
 * clears the bits above the addresses the kernel gives (the mask its
 * translation setting decides), and is a NOP on a core without pointer
 * authentication, whose return addresses carry none. */
static uintptr_t unsigned_address(uintptr_t address) {
  __asm__("mov x30, %0\n\thint #7\n\tmov %0, x30" : "+r"(address) : : "x30");
  return address;
}

/* The link register, then the frame record chain (x29 points at {the
 * caller's x29, the return address}), then the crashing frame's words. */
static size_t walk_frames(size_t size, const ucontext_t *uc, uintptr_t sp) {
  record[size++] = ' ';
  record[size++] = 'f';
  size = put_word(size, unsigned_address((uintptr_t)uc->uc_mcontext.regs[30]));
  if (syscall(SYS_gettid) != getpid())
    return size;
  uintptr_t fp = (uintptr_t)uc->uc_mcontext.regs[29];
  for (int n = 0; n < kScanBytes / 16 && fp % 8 == 0 && readable(fp, 16, sp); ++n) {
    uintptr_t frame[2];
    memcpy(frame, (const void *)fp, sizeof frame);
    if (frame[1] == 0)
      break;
    size = put_word(size, unsigned_address(frame[1]));
    if (frame[0] <= fp)
      break;
    fp = frame[0];
  }
  record[size++] = ' ';
  record[size++] = 'm';
  for (uintptr_t at = sp, n = 0; n < kFrameWords && at % 8 == 0 && readable(at, 8, sp); at += 8, ++n) {
    uintptr_t word;
    memcpy(&word, (const void *)at, sizeof word);
    size = put_word(size, unsigned_address(word));
  }
  return size;
}
#else
/* Elsewhere a return address is the address itself. */
static uintptr_t unsigned_address(uintptr_t address) { return address; }
#endif

/* The words on the stack above sp that could be code addresses. */
static size_t scan_stack(size_t size, uintptr_t sp) {
  record[size++] = ' ';
  record[size++] = 's';
  if (sp == 0 || syscall(SYS_gettid) != getpid() || sp >= stack_high)
    return size;
  const long page_size = sysconf(_SC_PAGESIZE);
  uintptr_t end = sp + kScanBytes < stack_high ? sp + kScanBytes : stack_high;
  uintptr_t checked = sp & ~(uintptr_t)(page_size - 1);
  for (uintptr_t at = (sp + 7) & ~(uintptr_t)7; at + 8 <= end; at += 8) {
    while (checked < at + 8) {
      if (!mapped(checked, page_size))
        return size;
      checked += (uintptr_t)page_size;
    }
    uintptr_t word;
    memcpy(&word, (const void *)at, sizeof word);
    word = unsigned_address(word);
    /* Small numbers and the stack's own addresses are no code. */
    if (word < 0x10000 || (word >= stack_low && word < stack_high))
      continue;
    size = put_word(size, word);
  }
  return size;
}

static void crashed(int sig, siginfo_t *info, void *context) {
  (void)info;
  uintptr_t pc = 0, sp = 0;
#if defined(__x86_64__)
  const ucontext_t *uc = (const ucontext_t *)context;
  pc = (uintptr_t)uc->uc_mcontext.gregs[REG_RIP];
  sp = (uintptr_t)uc->uc_mcontext.gregs[REG_RSP];
#elif defined(__aarch64__)
  const ucontext_t *uc = (const ucontext_t *)context;
  pc = (uintptr_t)uc->uc_mcontext.pc;
  sp = (uintptr_t)uc->uc_mcontext.sp;
#else
  (void)context;
#endif
  size_t size = 0;
  record[size++] = 'C';
  record[size++] = ' ';
  size += put_hex(record + size, (uintptr_t)getpid());
  record[size++] = ' ';
  size += put_hex(record + size, (uintptr_t)sig);
  record[size++] = ' ';
  size += put_hex(record + size, pc);
  record[size++] = ' ';
  size += put_hex(record + size, sp);
#if defined(__aarch64__)
  size = walk_frames(size, uc, sp);
#endif
  size = scan_stack(size, sp);
  record[size++] = '\0';
  ormix_trace_send_record(record, size);

  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
    if (kSignals[i] == sig)
      sigaction(sig, &previous[i], NULL);
  syscall(SYS_tgkill, (long)getpid(), (long)syscall(SYS_gettid), (long)sig);
}

void ormix_trace_watch_crashes(unsigned long low, unsigned long high) {
  stack_low = low;
  stack_high = high;
  stack_t alt;
  memset(&alt, 0, sizeof alt);
  alt.ss_sp = alternate_stack;
  alt.ss_size = sizeof alternate_stack;
  stack_t old;
  /* A program that runs on an alternate stack of its own keeps it. */
  if (sigaltstack(NULL, &old) == 0 && (old.ss_flags & SS_DISABLE))
    sigaltstack(&alt, NULL);
  for (size_t i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i) {
    if (sigaction(kSignals[i], NULL, &previous[i]) != 0 || previous[i].sa_handler != SIG_DFL ||
        (previous[i].sa_flags & SA_SIGINFO))
      continue; /* ignored, or handled already: left as it is */
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = crashed;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(kSignals[i], &action, NULL);
  }
}
