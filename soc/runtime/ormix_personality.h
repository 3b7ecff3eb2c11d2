/*
 * ormix_personality.h - the records and entry points shared between compiled
 * programs and libormix_support.
 *
 * Usable from C (C11) and C++.  Every layout here is part of the ABI that
 * compiled code is generated against; the assertions at the end of the file
 * pin each size and offset.
 */
#ifndef ORMIX_PERSONALITY_H
#define ORMIX_PERSONALITY_H

#include <stddef.h>
#include <stdint.h>
#include <unwind.h>

#ifdef __cplusplus
extern "C" {
#define ORMIX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ORMIX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#define ORMIX_EXPORT __attribute__((visibility("default")))
#define ORMIX_NORETURN __attribute__((noreturn))

/* exception_class of every object the library raises: "ORMXORMX", vendor and
 * language both ORMX, most significant byte first. */
#define ORMIX_EXCEPTION_CLASS ((uint64_t)0x4F524D584F524D58ULL)

/* Entries in the backtrace of an uncaught exception. */
#define ORMIX_BACKTRACE_CAPACITY 1024

/*
 * The exception payload, built by compiled code (64 bytes, 8-byte aligned).
 * A type's identity is the address of its name string, so `typeinfo` and
 * `name` are two views of one word; zero means "no exception".  The strings
 * belong to the raiser; the library copies the record, never the strings.
 */
typedef struct ormix_exception {
  union {
    uintptr_t typeinfo;   /* type identity, compared by value */
    const char *name;     /* printable type name */
  };
  const char *file;
  int32_t line;
  int32_t column;         /* as stored; the report prints column + 1 */
  const char *function;   /* carried along, never read by the library */
  const char *message;
  int64_t param[3];
} ormix_exception;

/* One frame of an uncaught exception's backtrace (16 bytes). */
typedef struct ormix_backtrace_item {
  intptr_t function;      /* region start of the frame's function */
  intptr_t offset;        /* the frame's ip minus `function` */
} ormix_backtrace_item;

/* The object that travels through the unwinder; the library owns exactly one. */
typedef struct ormix_raised_exception {
  struct _Unwind_Exception unwind;  /* first: a header pointer is an object pointer */
  ormix_exception ormix;            /* the payload handed to landing pads */
  int32_t handled;                  /* 1 once the handler frame's pad is entered */
  ormix_backtrace_item backtrace[ORMIX_BACKTRACE_CAPACITY];
  size_t backtrace_size;            /* filled entries, innermost frame first */
} ormix_raised_exception;

/* Throws a copy of *ormix_exn. */
ORMIX_EXPORT ORMIX_NORETURN void __ormix_raise(const ormix_exception *ormix_exn);

/* Ends every landing pad that does not complete the exception: resumes the
 * interrupted unwinding, or throws again once a handler has caught it. */
ORMIX_EXPORT ORMIX_NORETURN void __ormix_reraise(void);

/* The personality routine named by compiled code's unwind information.
 * Landing pads receive the exception object in exception-data register 0
 * (rax) and the payload address in register 1 (rdx). */
ORMIX_EXPORT _Unwind_Reason_Code __ormix_personality(int version, _Unwind_Action actions,
                                                     uint64_t exceptionClass,
                                                     struct _Unwind_Exception *exceptionObject,
                                                     struct _Unwind_Context *context);

/* Prints the uncaught-exception report on stdout and exits with status 1. */
ORMIX_EXPORT ORMIX_NORETURN void __ormix_terminate(const ormix_exception *exn,
                                                   const ormix_backtrace_item *backtrace,
                                                   size_t backtrace_size);

/* The compiled program's timeline cursor; 0 at load. */
ORMIX_EXPORT extern int64_t now;

ORMIX_STATIC_ASSERT(sizeof(ormix_exception) == 64, "payload is 64 bytes");
ORMIX_STATIC_ASSERT(__alignof__(ormix_exception) == 8, "payload is 8-byte aligned");
ORMIX_STATIC_ASSERT(offsetof(ormix_exception, typeinfo) == 0, "typeinfo/name at 0");
ORMIX_STATIC_ASSERT(offsetof(ormix_exception, name) == 0, "typeinfo/name at 0");
ORMIX_STATIC_ASSERT(offsetof(ormix_exception, file) == 8, "file at 8");
ORMIX_STATIC_ASSERT(offsetof(ormix_exception, line) == 16, "line at 16");
ORMIX_STATIC_ASSERT(offsetof(ormix_exception, column) == 20, "column at 20");
ORMIX_STATIC_ASSERT(offsetof(ormix_exception, function) == 24, "function at 24");
ORMIX_STATIC_ASSERT(offsetof(ormix_exception, message) == 32, "message at 32");
ORMIX_STATIC_ASSERT(offsetof(ormix_exception, param) == 40, "param at 40");
ORMIX_STATIC_ASSERT(sizeof(((ormix_exception *)0)->param) == 24, "three 64-bit params");

ORMIX_STATIC_ASSERT(sizeof(ormix_backtrace_item) == 16, "backtrace item is 16 bytes");
ORMIX_STATIC_ASSERT(offsetof(ormix_backtrace_item, function) == 0, "function at 0");
ORMIX_STATIC_ASSERT(offsetof(ormix_backtrace_item, offset) == 8, "offset at 8");

ORMIX_STATIC_ASSERT(offsetof(ormix_raised_exception, unwind) == 0, "header first");
ORMIX_STATIC_ASSERT(offsetof(ormix_raised_exception, ormix) == sizeof(struct _Unwind_Exception),
                    "payload directly after the header");
ORMIX_STATIC_ASSERT(sizeof(((ormix_raised_exception *)0)->backtrace) ==
                        ORMIX_BACKTRACE_CAPACITY * sizeof(ormix_backtrace_item),
                    "1024 backtrace entries");

#ifdef __cplusplus
}
#endif

#endif /* ORMIX_PERSONALITY_H */
