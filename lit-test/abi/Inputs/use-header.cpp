// Uses the public header from C++17: the entry points keep their C names.
#include <cstdio>

#include "ormix_personality.h"

int main() {
  ormix_exception exn = {};
  exn.name = "CxxError";
  exn.file = "use-header.cpp";
  exn.line = 4;
  exn.column = 2;
  exn.function = "main";
  exn.message = "from C++";
  exn.param[0] = 1;
  exn.param[1] = 2;
  exn.param[2] = 3;
  std::printf("now=%ld", static_cast<long>(now));
  now = 5;
  std::printf(" now=%ld\n", static_cast<long>(now));
  __ormix_raise(&exn);
}
