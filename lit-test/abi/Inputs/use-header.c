/* Uses the public header from C11: every record, macro and entry point. */
#include <inttypes.h>
#include <stdio.h>

#include "ormix_personality.h"

int main(void) {
  static const ormix_exception exn = {
      .name = "CError", .file = "use-header.c", .line = 10, .column = 20,
      .function = "main", .message = "from C", .param = {7, -8, 9}};
  /* Only the entries' addresses matter: the report names them. */
  const ormix_backtrace_item backtrace[] = {
      {(intptr_t)&__ormix_raise, 1},
      {(intptr_t)&__ormix_reraise, 2},
      {(intptr_t)&__ormix_personality, 3},
      {(intptr_t)&__ormix_terminate, 0},
  };
  printf("now=%" PRId64, now);
  now = -5;
  printf(" now=%" PRId64 "\n", now);
  printf("class=%" PRIx64 " capacity=%d\n", ORMIX_EXCEPTION_CLASS, ORMIX_BACKTRACE_CAPACITY);
  __ormix_terminate(&exn, backtrace, sizeof backtrace / sizeof backtrace[0]);
}
