// Linux's own figures of the process that Wine runs a Windows program in, read from /proc through
// Wine's Z: drive. Wine gives another process's thread times in steps of 10 ms, a good part of
// what the benchmark measures, and leaves PageFaultCount at 0; the kernel counts each thread's
// time on the processor in nanoseconds (schedstat) and the process's page faults one by one
// (stat). On Windows there is no Z:\proc: every figure is then missing (-1, 0, empty).
#pragma once

#include <string>
#include <vector>

namespace linux_proc {

// The Linux process whose command line starts with exe (the Windows path, as Wine sets it, compared
// without regard to case); 0 when there is none. The search starts after `after`, the process
// found last, so that a process started since comes among the first tried.
long Find(const std::string& exe, long after);

// What the process has spent so far.
struct Figures {
    double ProcessorMs = -1; // its threads' time on the processor
    double PageFaults = -1;  // minor and major
};
Figures FiguresOf(long pid);

// The load averages over 1, 5 and 15 minutes, as uptime gives them.
std::vector<double> LoadAverage();

} // namespace linux_proc
