/* audit_watch.h - what the audit helper watches in the program besides its
 * loads and raises (audit_watch.c): the signals that end it, and its
 * descriptor 2.  Both report through the helper's records (audit.c). */
#ifndef ORMIX_TRACE_AUDIT_WATCH_H
#define ORMIX_TRACE_AUDIT_WATCH_H

#include <stddef.h>

/* audit.c: one record, with its NUL, to the tool. */
__attribute__((visibility("hidden"))) void ormix_trace_send_record(const char *record, size_t size);

/* Before the program runs: what descriptor 2 is now (the tool's pipe). */
__attribute__((visibility("hidden"))) void ormix_trace_watch_stderr(void);
/* At each raise: a record if descriptor 2 has changed since it was last
 * seen (closed, or another file). */
__attribute__((visibility("hidden"))) void ormix_trace_check_stderr(void);
/* Once the first modules are loaded: the crash handlers, with the main
 * thread's stack [low, high). */
__attribute__((visibility("hidden"))) void ormix_trace_watch_crashes(unsigned long low, unsigned long high);

#endif
