// Linux's figures of a process, read from /proc through Wine's Z: drive.
#include "LinuxProcess_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace linux_proc {

namespace {

std::string Read(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, got);
        std::fclose(f);
    }
    return text;
}

// The names in a folder of /proc that are numbers: processes, or a process's threads.
std::vector<long> Numbers(const std::string& folder)
{
    std::vector<long> numbers;
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return numbers;
    do {
        char* end = nullptr;
        const long n = std::strtol(entry.cFileName, &end, 10);
        if (n > 0 && *end == 0)
            numbers.push_back(n);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return numbers;
}

std::string Folder(long pid) { return "Z:\\proc\\" + std::to_string(pid); }

} // namespace

long Find(const std::string& exe, long after)
{
    // Each file read here is a call to the wineserver, some 0.3 ms, and the machine has a few
    // hundred processes: they are tried in the order in which the kernel hands out their numbers,
    // from the one after `after` on.
    std::vector<long> pids = Numbers("Z:\\proc");
    constexpr long Wrap = 1L << 22; // the largest pid_max: numbers count up to it and start again
    std::sort(pids.begin(), pids.end(), [after](long a, long b) {
        return (a - after - 1 + Wrap) % Wrap < (b - after - 1 + Wrap) % Wrap;
    });
    for (const long pid : pids) {
        const std::string command = Read(Folder(pid) + "\\cmdline");
        if (_stricmp(command.c_str(), exe.c_str()) == 0) // up to the first NUL: the program
            return pid;
    }
    return 0;
}

Figures FiguresOf(long pid)
{
    Figures figures;
    // stat: "pid (name) state ppid pgrp session tty tpgid flags minflt cminflt majflt ...", the
    // name in parentheses may hold spaces.
    const std::string stat = Read(Folder(pid) + "\\stat");
    const std::size_t name = stat.rfind(')');
    unsigned long minor = 0, major = 0;
    if (name != std::string::npos &&
        std::sscanf(stat.c_str() + name + 1, " %*c %*d %*d %*d %*d %*d %*u %lu %*u %lu", &minor,
                    &major) == 2)
        figures.PageFaults = double(minor) + double(major);
    // schedstat: "time on the processor (ns), time waiting for it (ns), slices", per thread.
    double ns = 0;
    bool any = false;
    for (const long thread : Numbers(Folder(pid) + "\\task")) {
        const std::string line =
            Read(Folder(pid) + "\\task\\" + std::to_string(thread) + "\\schedstat");
        unsigned long long run = 0;
        if (std::sscanf(line.c_str(), "%llu", &run) == 1) {
            ns += double(run);
            any = true;
        }
    }
    if (any)
        figures.ProcessorMs = ns / 1e6;
    return figures;
}

std::vector<double> LoadAverage()
{
    double load[3];
    if (std::sscanf(Read("Z:\\proc\\loadavg").c_str(), "%lf %lf %lf", &load[0], &load[1],
                    &load[2]) != 3)
        return {};
    return {load[0], load[1], load[2]};
}

} // namespace linux_proc
