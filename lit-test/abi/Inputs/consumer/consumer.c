/* A program linked against libormix_support by a build system: it sets the
 * timeline cursor and raises, from one of its own functions, an exception
 * that nobody catches. */
#include <stdio.h>

#include "ormix_personality.h"

/* Not static: -rdynamic exports it, so that the report can name it. */
__attribute__((noinline)) void fail(int64_t when) {
  const ormix_exception exn = {.name = "BuildError", .file = "consumer.c", .line = 11,
                               .column = 2, .function = "fail", .message = "from a consumer",
                               .param = {when, 0, 0}};
  __ormix_raise(&exn);
}

int main(void) {
  now = 42;
  printf("now=%lld\n", (long long)now);
  fail(now);
  return 0;
}
