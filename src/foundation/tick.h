#pragma once
// The millisecond tick all time-outs and durations use, and the waits that
// keep the window alive.
#include <cstdint>
#include <functional>

// Milliseconds since the system started; wraps after 2^32 ms.
uint32_t SYS_GetTick();
// Tests replace the clock; an empty function restores the system clock.
void SYS_SetTickSource(std::function<uint32_t()> source);

int64_t SYS_PerfFrequency();
int64_t SYS_PerfCounter();
int64_t SYS_PerfCounts(int32_t us);

// Wait while pumping the shell's messages.
void SYS_WaitMs(uint32_t ms);
void SYS_WaitUs(int32_t us);
