// frames.h - the two sides of each raise-and-catch: the compiled frames of
// ormix_frames.ll (through a build of libormix_support) and the C++ frames
// of cxx_frames.cpp (through the C++ runtime).
//
// Every catcher runs a chain of `depth` frames whose innermost frame raises
// an exception carrying `token`, catches it by type one frame above the
// chain and returns the token it received (-1 if nothing was raised).
#ifndef ORMIX_BENCH_FRAMES_H
#define ORMIX_BENCH_FRAMES_H

#include <cstdint>

using bench_catcher = int64_t (*)(int32_t depth, int64_t token);

// The compiled catchers, looked up by name in each loaded frames module:
//   ormix_bench_catch_plain    no landing pads in the chain
//   ormix_bench_catch_cleanup  a cleanup pad in every frame, ending in
//                              __ormix_reraise
//   ormix_bench_catch_other    a catch of another type in every frame: the
//                              pad checks the type and hands the exception
//                              on with __ormix_reraise

namespace cxx_frames {
int64_t catch_plain(int32_t depth, int64_t token);    // no destructors
int64_t catch_cleanup(int32_t depth, int64_t token);  // a destructor per frame
int64_t catch_other(int32_t depth, int64_t token);    // catch (OtherError&) per frame
} // namespace cxx_frames

#endif // ORMIX_BENCH_FRAMES_H
