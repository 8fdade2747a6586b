#!/usr/bin/env python3
"""What each run of a program asks the wineserver, counted by request name, from a trace of the
server's requests (scripts/wine-session --trace-server; scripts/bench --requests makes one).

    bench/server_requests.py TRACE [--sequence PROGRAM]

The programs are found by the image path that their parent gave the server (new_process), and
their threads by the replies that name them (init_first_thread, new_thread). A program's requests
are counted from its start to its end, in two parts: until the end-to-end driver saw its cover
(the driver then makes an event named zandrel-e2e-cover-PID, which the trace shows) and after.
Each count is the median over the runs of the program in the trace; the runs should agree, but
for the waits (select) and what follows them, which depend on when messages arrive. A trace of
several cases gives a table for each: the driver names the case of the runs that follow with an
event named zandrel-e2e-case-NAME.

With --sequence, also the requests of PROGRAM's first run in order, one line each with its
arguments cut short, for finding where in the program a request comes from.
"""
import argparse
import re
import statistics
from collections import Counter

PROGRAMS = [("zandrel", "zandrel.exe"), ("GDI program", "zandrel_gdi.exe"),
            ("structure-matched", "zandrel_gdi_structure.exe"),
            ("baseline", "zandrel_baseline.exe")]
# The programs that zandrel's figures are taken from, each in a column of its own.
PEERS = ["GDI program", "structure-matched"]

REQUEST = re.compile(r"^([0-9a-f]+): ([a-z0-9_]+)\( (.*)$")
REPLY = re.compile(r"^([0-9a-f]+): ([a-z0-9_]+)\(\) = (\S+)(.*)$")
MARK = re.compile(r'name=L"zandrel-e2e-cover-([0-9a-f]+)"')
CASE = re.compile(r'name=L"zandrel-e2e-case-([A-Za-z0-9_]+)"')


class Run:
    def __init__(self, program, case):
        self.program = program
        self.case = case
        self.to_cover = Counter()
        self.after_cover = Counter()
        self.cover_seen = False
        self.sequence = []

    def add(self, name, arguments):
        (self.after_cover if self.cover_seen else self.to_cover)[name] += 1
        self.sequence.append((name, arguments, self.cover_seen))


def program_of(imagepath):
    base = imagepath.replace("\\\\", "\\").rsplit("\\", 1)[-1].lower()
    for name, exe in PROGRAMS:
        if base == exe:
            return name
    return None


def read_runs(path):
    runs = []
    run_of_pid = {}      # pid -> the run it now is (pids are reused)
    pid_of_thread = {}   # tid -> pid
    handles = {}         # (pid, process handle) -> the pid of the process it opens
    pending = {}         # tid -> (request name, what its reply will tell)
    case = None          # the case of the runs started from here on
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = REQUEST.match(line)
            if m:
                tid, name, arguments = int(m[1], 16), m[2], m[3]
                pid = pid_of_thread.get(tid)
                if name == "new_process":
                    image = re.search(r'imagepath=L"((?:[^"\\]|\\.)*)"', arguments)
                    pending[tid] = (name, program_of(image[1]) if image else None)
                elif name == "new_thread":
                    process = re.search(r"process=([0-9a-f]+)", arguments)
                    pending[tid] = (name, process[1] if process else None)
                mark = MARK.search(arguments) if name == "create_event" else None
                if mark and int(mark[1], 16) in run_of_pid:
                    run_of_pid[int(mark[1], 16)].cover_seen = True
                named = CASE.search(arguments) if name == "create_event" else None
                if named:
                    case = named[1]
                run = run_of_pid.get(pid)
                if run and run.program:
                    run.add(name, arguments)
                continue
            m = REPLY.match(line)
            if not m:
                continue
            tid, name, status, rest = int(m[1], 16), m[2], m[3], m[4]
            if name == "init_first_thread":
                pid = re.search(r"pid=([0-9a-f]+)", rest)
                if pid:
                    pid_of_thread[tid] = int(pid[1], 16)
                continue
            asked = pending.pop(tid, None)
            if not asked or asked[0] != name or status != "0":
                continue
            parent = pid_of_thread.get(tid)
            if name == "new_process":
                pid, handle = re.search(r"pid=([0-9a-f]+)", rest), re.search(r"handle=([0-9a-f]+)", rest)
                if pid:
                    run = Run(asked[1], case)
                    run_of_pid[int(pid[1], 16)] = run
                    if asked[1]:
                        runs.append(run)
                    if handle:
                        handles[(parent, handle[1])] = int(pid[1], 16)
            elif name == "new_thread":
                new = re.search(r"tid=([0-9a-f]+)", rest)
                if new:
                    owner = parent if asked[1] == "ffffffff" else handles.get((parent, asked[1]))
                    if owner is not None:
                        pid_of_thread[int(new[1], 16)] = owner
    return runs


def median_counts(runs, part):
    names = set()
    for r in runs:
        names |= set(part(r))
    return {n: statistics.median(part(r)[n] for r in runs) for n in names}


def fmt(x):
    return f"{x:.0f}" if x == int(x) else f"{x:.1f}"


def table(runs):
    by_program = {name: [r for r in runs if r.program == name] for name, _ in PROGRAMS}
    programs = [name for name, _ in PROGRAMS if by_program[name]]
    if not programs:
        return ["No run of " + ", ".join(exe for _, exe in PROGRAMS) + " started by another "
                "Windows program is in the trace."]
    whole = {p: median_counts(by_program[p], lambda r: r.to_cover + r.after_cover)
             for p in programs}
    to_cover = {p: statistics.median(sum(r.to_cover.values()) for r in by_program[p])
                for p in programs}
    after = {p: statistics.median(sum(r.after_cover.values()) for r in by_program[p])
             for p in programs}
    total = {p: statistics.median(sum((r.to_cover + r.after_cover).values())
                                  for r in by_program[p]) for p in programs}
    names = sorted({n for p in programs for n in whole[p]})
    peers = [p for p in PEERS if p in programs and p != programs[0]] or programs[-1:]
    first = peers[0]
    names.sort(key=lambda n: (-(whole[programs[0]].get(n, 0) - whole[first].get(n, 0)), n))
    out = ["| request | " + " | ".join(programs) + " | "
           + " | ".join(f"{programs[0]} − {p}" for p in peers) + " |",
           "|---|" + "---|" * (len(programs) + len(peers))]
    for n in names:
        counts = [whole[p].get(n, 0) for p in programs]
        out.append(f"| {n} | " + " | ".join(fmt(c) for c in counts) + " | "
                   + " | ".join(fmt(counts[0] - whole[p].get(n, 0)) for p in peers) + " |")
    for label, figures in (("**until the cover was seen**", to_cover),
                           ("**after it, to the end**", after), ("**all**", total)):
        out.append(f"| {label} | " + " | ".join(fmt(figures[p]) for p in programs) + " | "
                   + " | ".join(fmt(figures[programs[0]] - figures[p]) for p in peers) + " |")
    out += ["", "Runs counted: " + ", ".join(f"{p} {len(by_program[p])}" for p in programs)
            + "; each figure is the median over a program's runs."]
    return out


def summary(runs, cases):
    """Each case's totals, one row a case: every program's requests until the cover was seen and
    in all, medians over its runs."""
    programs = [name for name, _ in PROGRAMS if any(r.program == name for r in runs)]
    out = ["| case | " + " | ".join(f"{p}: to the cover | all" for p in programs) + " |",
           "|---|" + "---|---|" * len(programs)]
    for case in cases:
        cells = [case or "before the first case"]
        for p in programs:
            mine = [r for r in runs if r.case == case and r.program == p]
            for part in (lambda r: r.to_cover, lambda r: r.to_cover + r.after_cover):
                cells.append(fmt(statistics.median(sum(part(r).values()) for r in mine))
                             if mine else "n/a")
        out.append("| " + " | ".join(cells) + " |")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("trace")
    parser.add_argument("--sequence", metavar="PROGRAM", choices=[n for n, _ in PROGRAMS])
    args = parser.parse_args()
    runs = read_runs(args.trace)
    cases = list(dict.fromkeys(r.case for r in runs))
    if len(cases) > 1:
        lines = summary(runs, cases) + [""]
        for case in cases:
            lines += [f"### {case or 'before the first case'}", ""]
            lines += table([r for r in runs if r.case == case]) + [""]
    else:
        lines = table(runs)
    if args.sequence:
        first = next((r for r in runs if r.program == args.sequence), None)
        lines += ["", f"The requests of the first run of {args.sequence}, in order:", ""]
        for i, (name, arguments, after) in enumerate(first.sequence if first else [], 1):
            lines.append(f"{i:5} {'after ' if after else ''}{name}( {arguments[:150]}")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
