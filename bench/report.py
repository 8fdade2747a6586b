#!/usr/bin/env python3
"""The tables of one run of scripts/bench, in Markdown, with whether each goal is met.

    bench/report.py [--native JSON] [--windows JSON] [--e2e JSON]...

--native and --windows: Google Benchmark's JSON of the benchmark program, natively and under Wine.
Each figure is the median of a benchmark's repetitions (real time); each ratio divides two figures
of the same run of the same build, so the machine's speed at that moment cancels out. Beside the
ratios, the spread of the run: the interquartile range of the repetitions of the benchmark measured,
as a share of their median.

--e2e: the end-to-end driver's JSON, one for each display. For each case, the median (and
quartiles) of the differences within rounds: zandrel − the structure-matched GDI program (what
zandrel's own code costs), zandrel − the plain GDI program, zandrel − the baseline, and the
structure-matched GDI program − the plain one (what zandrel's windows cost); and each program's
own median.
"""
import argparse
import json
import sys
from collections import namedtuple

DECODE_CASES = ["rgb24_1920x1080", "rgb24_3840x2160", "rgb32_3840x2160", "pal8_3840x2160",
                "rle8_3840x2160"]
COMPOSE_CASES = ["centre_1920x1080_on_3840x2160", "tile_300x200_on_3840x2160",
                 "tile_8x8_on_3840x2160", "tile_1x1_on_3840x2160"]
# The compositions made into pixels (BM_Compose: recorded, then rendered as the tests and the
# fuzzer render them) are figures of reference only: the cover keeps its drawing and lets the
# system paint it, which BM_Record and the end-to-end run measure.
# End to end, the stretch goal: the cover within so many milliseconds of the baseline's, for the
# pictures no larger than the screen (medians of the differences within rounds).
STRETCH_MS = 10
# End to end: the cover within so many milliseconds of the plain GDI program's in every case.
PLAIN_MS = 5
PROGRAMS = [("zandrel", "zandrel"), ("gdi", "plain GDI"), ("structure", "structure-matched"),
            ("baseline", "baseline"), ("before", "zandrel before")]
MIB = 1 << 20
# End to end on 3840 × 2160: a centred picture larger than the screen costs no more than its own
# pixels (as the file stores them, rows padded to 4 bytes) and so many MiB beyond the run with a
# one-pixel tile, the peak working sets compared within each round.
LARGE_CASE, SMALL_CASE, LARGE_SCREEN, LARGE_EXTRA_MIB = (
    "centre_4000x3000_rgb24", "tile_1x1_rgb24", (3840, 2160), 4)


def quartiles(values):
    """The first quartile, the median and the third, each interpolated between its neighbours."""
    values = sorted(values)
    def at(fraction):
        position = fraction * (len(values) - 1)
        below = int(position)
        above = values[min(below + 1, len(values) - 1)]
        return values[below] + (position - below) * (above - values[below])
    return at(0.25), at(0.5), at(0.75)


def medians(path):
    """Benchmark name -> median real time in milliseconds, and name -> the interquartile range of
    its repetitions as a share of their median."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    times, singles = {}, {}
    for b in data["benchmarks"]:
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        name = b.get("run_name", b["name"])
        if b.get("error_occurred"):
            continue
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                times[name] = b["real_time"] * scale
        else:
            singles.setdefault(name, []).append(b["real_time"] * scale)
    spreads = {}
    for name, values in singles.items():
        q1, median, q3 = quartiles(values)
        if name not in times:  # a benchmark run once has no aggregates
            times[name] = median
        if median > 0:
            spreads[name] = (q3 - q1) / median
    return times, spreads


def mark(ok):
    return "yes" if ok else "**no**"


def fmt(x, digits=2):
    return "n/a" if x is None else f"{x:.{digits}f}"


def ratio(t, a, b):
    return t[a] / t[b] if a in t and b in t and t[b] > 0 else None


def percent(spreads, name):
    return f"{spreads[name] * 100:.0f} %" if name in spreads else "n/a"


def decode_table(native, wine, spreads):
    out = ["| case | decode ÷ memcpy, native | under Wine | stb ÷ ours, native | under Wine "
           "| LoadImageA ÷ ours, under Wine | first touch ÷ memcpy, native | under Wine "
           "| spread of our decode, native | under Wine |",
           "|---|---|---|---|---|---|---|---|---|---|"]
    for c in DECODE_CASES:
        row = [c]
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_Decode/zandrel/{c}", f"BM_Memcpy/{c}")))
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_Decode/stb/{c}", f"BM_Decode/zandrel/{c}")))
        row.append(fmt(ratio(wine, f"BM_GdiLoad/{c}", f"BM_Decode/zandrel/{c}")))
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_FirstTouch/{c}", f"BM_Memcpy/{c}")))
        for s in spreads:
            row.append(percent(s, f"BM_Decode/zandrel/{c}"))
        out.append("| " + " | ".join(row) + " |")
    return out


def compose_table(native, wine, spreads):
    out = ["| case | recorded and rendered ÷ memset, native | under Wine "
           "| GDI loop ÷ ours, under Wine "
           "| the cover's drawing, native (ms) | under Wine (ms) "
           "| spread of the compose, native | under Wine |",
           "|---|---|---|---|---|---|---|---|"]
    for c in COMPOSE_CASES:
        row = [c]
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_Compose/{c}", "BM_Memset/3840x2160")))
        row.append(fmt(ratio(wine, f"BM_GdiTile/{c}", f"BM_Compose/{c}"), 1))
        for t in (native, wine):
            row.append(fmt(t.get(f"BM_Record/{c}"), 3))
        for s in spreads:
            row.append(percent(s, f"BM_Compose/{c}"))
        out.append("| " + " | ".join(row) + " |")
    memset = ["BM_Memset/3840x2160", "", "", "", "", ""] + [percent(s, "BM_Memset/3840x2160")
                                                            for s in spreads]
    out.append("| " + " | ".join(memset) + " |")
    return out


def micro_goals(native, wine):
    out = []
    r = ratio(native, "BM_Decode/zandrel/rgb24_3840x2160", "BM_Memcpy/rgb24_3840x2160")
    out.append(f"| decode rgb24_3840x2160 ≤ 2 × memcpy, native | {fmt(r)} × | "
               f"{mark(r is not None and r <= 2)} |")
    r = ratio(wine, "BM_Decode/zandrel/rgb24_3840x2160", "BM_Memcpy/rgb24_3840x2160")
    out.append(f"| decode rgb24_3840x2160 ≤ 3 × memcpy, under Wine | {fmt(r)} × | "
               f"{mark(r is not None and r <= 3)} |")
    for label, t in (("native", native), ("under Wine", wine)):
        speedups = [ratio(t, f"BM_Decode/stb/{c}", f"BM_Decode/zandrel/{c}")
                    for c in DECODE_CASES if f"BM_Decode/stb/{c}" in t]
        worst = min(speedups) if speedups else None
        out.append(f"| every decode faster than stb_image, {label} | slowest case "
                   f"{fmt(worst, 1)} × faster | {mark(worst is not None and worst > 1)} |")
    return out


# ---- End to end

def display(e2e):
    return f"{e2e['screen'][0]}×{e2e['screen'][1]}"


def programs_of(e2e):
    """The programs of the run, in PROGRAMS' order (a run made before the structure-matched GDI
    program has none of its figures)."""
    return [(p, label) for p, label in PROGRAMS if p in e2e.get("programs", {})]


def own(case, program, field):
    """The program's figures in the case's rounds, those that could be had."""
    return [r[program][field] for r in case["rounds"]
            if program in r and r[program].get(field, -1) >= 0]


def differences(case, program, field, of="zandrel"):
    """of − program within each round, where both figures could be had."""
    return [r[of][field] - r[program][field] for r in case["rounds"]
            if of in r and program in r and r[of].get(field, -1) >= 0
            and r[program].get(field, -1) >= 0]


def median(values):
    return quartiles(values)[1] if values else None


def spread(values, scale=1.0, digits=1, sign=False):
    """A median with its quartiles: "m (q1 to q3)"."""
    if not values:
        return "n/a"
    q1, m, q3 = (x / scale for x in quartiles(values))
    f = f"{{:{'+' if sign else ''}.{digits}f}}"
    return f"{f.format(m)} ({f.format(q1)} to {f.format(q3)})"


def no_larger_than_the_screen(case, e2e):
    return case["width"] <= e2e["screen"][0] and case["height"] <= e2e["screen"][1]


def large_or_one_pixel(case, e2e):
    """The cases where zandrel's own work should put it ahead of the plain GDI program: a picture of
    3840 × 2160, or a tile of one pixel."""
    return (case["width"], case["height"]) in ((3840, 2160), (1, 1))


# A goal on one display, a median of the differences within rounds in every case it is for: what
# it is, its name in a case's row, the program zandrel is set against, the figure, its scale, its
# unit, the limit in that unit, whether the median must be below the limit rather than at most it,
# and the cases it is for (all when None).
Goal = namedtuple("Goal", "label short program field scale unit limit strict only")
E2E_GOALS = [
    Goal("cover ahead of the structure-matched GDI program's", "structure", "structure",
         "cover_ms", 1, "ms", 0, True, None),
    Goal(f"cover within {PLAIN_MS} ms of the plain GDI program's", "plain", "gdi", "cover_ms", 1,
         "ms", PLAIN_MS, False, None),
    Goal("cover ahead of the plain GDI program's, pictures of 3840 × 2160 and tiles of 1 × 1",
         "plain, ahead", "gdi", "cover_ms", 1, "ms", 0, True, large_or_one_pixel),
    Goal("peak working set no larger than the plain GDI program's", "memory", "gdi",
         "peak_working_set_bytes", MIB, "MiB", 0, False, None),
    Goal(f"stretch: cover within {STRETCH_MS} ms of the one-colour window's, pictures no larger "
         "than the screen", "stretch", "baseline", "cover_ms", 1, "ms", STRETCH_MS, False,
         no_larger_than_the_screen),
]


def goal_met(m, limit, strict):
    return m is not None and (m < limit if strict else m <= limit)


def picture_bytes(case):
    """The picture's pixels as the file stores them: rows padded to 4 bytes."""
    return (case["width"] * case["bits"] + 31) // 32 * 4 * case["height"]


def large_picture_row(e2e):
    """The goal of the centred picture larger than the screen, where the run has both cases."""
    cases = {c["name"]: c for c in e2e["cases"]}
    if tuple(e2e["screen"]) != LARGE_SCREEN or LARGE_CASE not in cases or SMALL_CASE not in cases:
        return []
    large, small = cases[LARGE_CASE], cases[SMALL_CASE]
    by_round = {r["round"]: r for r in small["rounds"]}
    extra = [r["zandrel"]["peak_working_set_bytes"] - by_round[r["round"]]["zandrel"]
             ["peak_working_set_bytes"] - picture_bytes(large)
             for r in large["rounds"] if r["round"] in by_round
             and r["zandrel"]["peak_working_set_bytes"] >= 0
             and by_round[r["round"]]["zandrel"]["peak_working_set_bytes"] >= 0]
    m = median(extra)
    if m is None:
        return []
    return [f"| peak working set of {LARGE_CASE} within its pixels ({picture_bytes(large) / MIB:.1f}"
            f" MiB) + {LARGE_EXTRA_MIB} MiB of {SMALL_CASE}'s, {display(e2e)} (median within "
            f"rounds) | {m / MIB:+.1f} MiB beyond its pixels | "
            f"{mark(m / MIB <= LARGE_EXTRA_MIB)} |"]


def e2e_goal_rows(e2e):
    """The goals on one display: each case's median against the goal's limit."""
    present = {p for p, _ in programs_of(e2e)}
    out = large_picture_row(e2e)
    for label, _, program, field, scale, unit, limit, strict, only in E2E_GOALS:
        if program not in present:
            continue
        cases = [c for c in e2e["cases"] if not only or only(c, e2e)]
        figures = [(median(differences(c, program, field)), c["name"]) for c in cases]
        figures = [(m / scale, name) for m, name in figures if m is not None]
        if not figures:
            continue
        met = sum(goal_met(m, limit, strict) for m, _ in figures)
        worst, name = max(figures)
        out.append(f"| {label}, every case, {display(e2e)} (median of the differences within "
                   f"rounds) | {met} of {len(figures)} met; largest {worst:+.1f} {unit} ({name}) | "
                   f"{mark(met == len(figures))} |")
    return out


def case_goals(case, e2e, present):
    """The goals met in one case, as a cell of the table."""
    marks = []
    for _, short, program, field, scale, unit, limit, strict, only in E2E_GOALS:
        if program not in present or (only and not only(case, e2e)):
            continue
        m = median(differences(case, program, field))
        marks.append(f"{short} {mark(goal_met(None if m is None else m / scale, limit, strict))}")
    return ", ".join(marks)


def e2e_tables(e2e):
    rounds = e2e["rounds"]
    head = f"{display(e2e)}, {rounds} rounds"
    programs = programs_of(e2e)
    present = {p for p, _ in programs}
    structure = "structure" in present
    rows = [f"#### {head}: zandrel − the others within each round, median (quartiles)", ""]
    columns = ["cover, − structure-matched (ms)"] if structure else []
    columns += ["cover, − plain GDI program (ms)", "peak working set, − plain GDI program (MiB)",
                "cover, − baseline (ms)", "peak working set, − baseline (MiB)"]
    if structure:
        columns += ["the structure's cost: cover, structure-matched − plain (ms)"]
    before = "before" in present
    if before:
        columns += ["cover, − before (ms)", "peak working set, − before (MiB)",
                    "repaint, − before (ms)"]
    rows += ["| case | " + " | ".join(columns) + " | goals met |",
             "|---|" + "---|" * (len(columns) + 1)]
    for c in e2e["cases"]:
        cells = [spread(differences(c, "structure", "cover_ms"), sign=True)] if structure else []
        cells += [spread(differences(c, "gdi", "cover_ms"), sign=True),
                  spread(differences(c, "gdi", "peak_working_set_bytes"), MIB, sign=True),
                  spread(differences(c, "baseline", "cover_ms"), sign=True),
                  spread(differences(c, "baseline", "peak_working_set_bytes"), MIB, sign=True)]
        if structure:
            cells += [spread(differences(c, "gdi", "cover_ms", of="structure"), sign=True)]
        if before:
            cells += [spread(differences(c, "before", "cover_ms"), sign=True),
                      spread(differences(c, "before", "peak_working_set_bytes"), MIB, sign=True),
                      spread(differences(c, "before", "repaint_ms"), sign=True)]
        rows.append(f"| {c['name']} | " + " | ".join(cells)
                    + f" | {case_goals(c, e2e, present)} |")
    names = [label for _, label in programs]
    rows += ["", f"#### {head}: each program's own median", "",
             "| case | " + " | ".join(
                 f"{what}: {' | '.join(names)}" for what in
                 ("cover (ms)", "peak working set (MiB)", "processor time to the cover (ms)",
                  "page faults to the cover", "repaint (ms)")) + " |",
             "|---|" + "---|" * (5 * len(programs))]
    for c in e2e["cases"]:
        cells = [c["name"]]
        for field, scale, digits in (("cover_ms", 1, 1), ("peak_working_set_bytes", MIB, 1),
                                     ("processor_ms_to_cover", 1, 1),
                                     ("page_faults_to_cover", 1, 0), ("repaint_ms", 1, 1)):
            for program, _ in programs:
                m = median(own(c, program, field))
                cells.append("n/a" if m is None else f"{m / scale:.{digits}f}")
        rows.append("| " + " | ".join(cells) + " |")
    failed = [f"{c['name']} round {r['round']} {p}" for c in e2e["cases"] for r in c["rounds"]
              for p, _ in programs if r[p]["cover_ms"] < 0 or r[p]["exit_code"] != 0]
    load = [r["load_average"] for c in e2e["cases"] for r in c["rounds"] if r["load_average"] >= 0]
    rows.append("")
    if load:
        rows.append(f"The machine's load average over one minute at the rounds: {min(load):.2f} to "
                    f"{max(load):.2f} (median {median(load):.2f}).")
    if failed:
        rows.append("Runs whose cover was not seen or that did not end with exit code 0 after the "
                    "click (left out of the figures): " + ", ".join(failed) + ".")
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--native", help="Google Benchmark's JSON, native")
    parser.add_argument("--windows", help="Google Benchmark's JSON, under Wine")
    parser.add_argument("--e2e", action="append", default=[], help="the driver's JSON")
    args = parser.parse_args()
    micro = bool(args.native and args.windows)
    if micro:
        native, native_spreads = medians(args.native)
        wine, wine_spreads = medians(args.windows)
        spreads = (native_spreads, wine_spreads)
    e2es = []
    for path in args.e2e:
        with open(path, encoding="utf-8") as f:
            e2es.append(json.load(f))
    lines = ["### Goals", "", "| goal | figure | met |", "|---|---|---|"]
    for e2e in e2es:
        lines += e2e_goal_rows(e2e)
    if micro:
        lines += micro_goals(native, wine)
    for e2e in e2es:
        lines += ["", f"### End to end, {display(e2e)} under Wine", ""] + e2e_tables(e2e)
    if micro:
        lines += ["", "### Decoding (median real time, ratios)", ""]
        lines += decode_table(native, wine, spreads)
        lines += ["", "### Composing on 3840 × 2160", ""] + compose_table(native, wine, spreads)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
