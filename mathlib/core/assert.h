// ZARN_ASSERT: checks an internal invariant of the library, never caller input (which keeps its
// documented answers: a neutral value, 0, -1). A failed assertion is a bug in the library, so it
// stops the process with the condition and its place on standard error.
//
// On in the debug, sanitizer and fuzz builds (CMake defines ZARN_ENABLE_ASSERTIONS for the Debug
// configuration); off in the optimised library and the Windows DLL, where the checks would cost
// time in the loaders' and walks' inner loops. The condition is not evaluated when off.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace zarn::detail {

[[noreturn]] inline void AssertionFailed(const char* condition, const char* file, int line) noexcept {
  std::fprintf(stderr, "ZarnMathLIB: internal assertion failed: %s (%s:%d)\n", condition, file,
               line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace zarn::detail

#if defined(ZARN_ENABLE_ASSERTIONS)
#define ZARN_ASSERT(condition)                                                       \
  ((condition) ? static_cast<void>(0)                                               \
               : ::zarn::detail::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define ZARN_ASSERT(condition) static_cast<void>(0)
#endif
