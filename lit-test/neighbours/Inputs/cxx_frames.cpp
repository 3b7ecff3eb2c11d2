// C++ frames between a raise and the top of the stack, as a program mixing
// compiled code with C++ has them.  The exception that passes them is not a
// C++ one: catch (...) catches it and `throw;` rethrows it, and a noexcept
// frame ends the program for it, through std::terminate in both cases (the
// rethrown exception finds no handler).
extern "C" void rethrow_all(void (*callback)()) {
  try {
    callback();
  } catch (...) {
    throw;
  }
}

extern "C" void no_throw(void (*callback)()) noexcept { callback(); }
