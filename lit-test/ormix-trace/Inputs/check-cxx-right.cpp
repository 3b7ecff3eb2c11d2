// C++ beside a compiled program, as a program mixing the two has it: a
// cleanup (a destructor, which ends in _Unwind_Resume) and catch clauses
// of C++ types, a library's, a builtin's and catch (...).
#include <cstdio>
#include <stdexcept>

struct Closer {
  ~Closer() { std::puts("closed"); }
};

extern "C" void cxx_cleanup(void (*callback)()) {
  Closer c;
  callback();
}

extern "C" int cxx_catch(int v) {
  try {
    if (v == 1)
      throw std::runtime_error("one");
    if (v == 2)
      throw 2;
  } catch (int) {
    return 1;
  } catch (const std::exception &) {
    return 2;
  } catch (...) {
    return 3;
  }
  return 0;
}
