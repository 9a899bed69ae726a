/*
 * Implements the operating-system layer for both builds: message display, a millisecond clock, a
 * high-resolution clock, the processor time-stamp counter and CPUID, plus the library's own random
 * generator. ShowMessage tries the installed sink first. Without a sink, Windows opens a message
 * box unless the environment asks for standard error, and every other path prints to standard
 * error. Builds for processors other than x86 report zeros for the counter and CPUID. Rand and
 * SRand share one global state with no locking.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <time.h>
#endif

#if defined(__i386__) || defined(__x86_64__)
#  include <cpuid.h>
#  include <x86intrin.h>
// Defined only for x86 compilers; elsewhere the name is undefined and the #if tests below treat it
// as 0.
#  define ZARN_X86 1
#endif

namespace zarn::platform {

namespace {
// Null means the default path of ShowMessage is taken.
MessageSink g_sink = nullptr;

#if defined(_WIN32)
// Tests and unattended runs under Wine have no one to press OK: with ZARN_MESSAGEBOX=stderr the
// DLL prints the message instead of opening a box.
bool MessagesToStderr() {
  char value[16];
  // The call returns 0 when the variable is unset, and the required size when the buffer is too
  // small, so the upper bound rejects values that were not copied.
  DWORD n = GetEnvironmentVariableA("ZARN_MESSAGEBOX", value, sizeof value);
  return n > 0 && n < sizeof value && lstrcmpiA(value, "stderr") == 0;
}
#endif
}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
  MessageSink old = g_sink;
  g_sink = sink;
  return old;
}

void ShowMessage(const char* caption, const char* text) {
  // Null arguments become empty strings, so neither the sink nor fprintf ever receives a null
  // pointer.
  if (!caption) caption = "";
  if (!text) text = "";
  // An installed sink takes priority on every platform.
  if (g_sink) {
    g_sink(caption, text);
    return;
  }
#if defined(_WIN32)
  if (!MessagesToStderr()) {
    MessageBoxA(nullptr, text, caption, MB_OK);
    return;
  }
#endif
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

uint32_t TickCount() {
#if defined(_WIN32)
  return GetTickCount();
#else
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The sum is formed in 64 bits and then truncated, so the value wraps at 2^32 ms; for example, 5
  // s and 250000000 ns give 5250.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
#endif
}

int64_t PerformanceCounter() {
#if defined(_WIN32)
  LARGE_INTEGER v;
  QueryPerformanceCounter(&v);
  return v.QuadPart;
#else
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds, matching the fixed frequency of 1e9 returned by PerformanceFrequency.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
#endif
}

int64_t PerformanceFrequency() {
#if defined(_WIN32)
  LARGE_INTEGER v;
  QueryPerformanceFrequency(&v);
  return v.QuadPart;
#else
  return 1000000000LL;
#endif
}

uint64_t ReadTimeStampCounter() {
#if ZARN_X86
  return __rdtsc();
#else
  return 0;
#endif
}

void Cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]) {
  // The registers are zeroed first, so builds without CPUID leave all four at zero.
  regs[0] = regs[1] = regs[2] = regs[3] = 0;
#if ZARN_X86
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid_count(leaf, subleaf, a, b, c, d);
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
#else
  (void)leaf;
  (void)subleaf;
#endif
}

}  // namespace zarn::platform

namespace zarn {

namespace {
uint32_t g_randState = 1;
}

int Rand() {
  g_randState = g_randState * 214013u + 2531011u;
  // The result is bits 16 to 30 of the state, in the range 0 to 32767. From the initial state 1
  // the state becomes 2745024, and 2745024 >> 16 gives 41.
  return static_cast<int>((g_randState >> 16) & 0x7FFFu);
}

void SRand(uint32_t seed) { g_randState = seed; }

}  // namespace zarn
