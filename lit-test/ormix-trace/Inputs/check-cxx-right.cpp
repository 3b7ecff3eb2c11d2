// C++ beside a compiled program, as a program mixing the two has it: a
// cleanup (a destructor, which ends in _Unwind_Resume) and catch clauses
// of C++ types, a library's, a builtin's, the program's own classes (whose
// type_info objects the program holds) and catch (...).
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

struct Mine {
  int v;
};
struct Other {
  int w;
};

extern "C" int cxx_local(int v) {
  try {
    if (v == 1)
      throw Mine{1};
    if (v == 2)
      throw Other{2};
  } catch (Mine &) {
    return 1;
  } catch (Other) {
    return 2;
  }
  return 0;
}
