// The library's only window on the operating system. Everything here has a Windows side (the
// real DLL) and a Linux side; no other file of the library includes an operating-system header.
#pragma once

#include <cstdint>

namespace zarn::platform {

// Message boxes of the loaders: MessageBoxA with an OK button and no owner on Windows; on Linux
// "caption: text" on standard error. A process-wide sink, when installed, receives the message
// instead (tests use it to capture what a user would have seen).
using MessageSink = void (*)(const char* caption, const char* text);
void ShowMessage(const char* caption, const char* text);
MessageSink SetMessageSink(MessageSink sink);  // returns the previous sink; nullptr removes it

// Milliseconds since an arbitrary start, wrapping at 2^32 like GetTickCount.
uint32_t TickCount();

// High-resolution counter and its ticks per second (QueryPerformanceCounter on Windows, the
// monotonic clock in nanoseconds with frequency 1e9 on Linux).
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

// Processor time-stamp counter and CPUID (zeros where the processor has neither).
uint64_t ReadTimeStampCounter();
void Cpuid(uint32_t leaf, uint32_t subleaf, uint32_t regs[4]);  // eax, ebx, ecx, edx

}  // namespace zarn::platform

namespace zarn {

// The library's own pseudo-random generator: the classic run-time sequence with values 0 to
// 32767, one library-wide state seeded with 1 at load. Both builds therefore produce the same
// terrain and textures for the same seed, whatever the host C library's rand() does.
int Rand();
void SRand(uint32_t seed);

}  // namespace zarn
