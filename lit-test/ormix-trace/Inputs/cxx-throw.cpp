// A C++ throw and catch, for type-identity-earlier-raise.ll: the exception
// goes through the same unwinder entry as the library's raises.
extern "C" void cxx_throw_and_catch() {
  try {
    throw 42;
  } catch (int) {
  }
}
