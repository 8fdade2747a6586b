#!/usr/bin/env python3
"""The tables of one run of scripts/bench, in Markdown, with whether each goal is met.

    bench/report.py [--native JSON] [--windows JSON] [--e2e JSON]...

--native and --windows: Google Benchmark's JSON of the benchmark program, natively and under Wine.
Each figure is the median of a benchmark's repetitions (real time); each ratio divides two figures
of the same run of the same build, so the machine's speed at that moment cancels out. Beside the
ratios, the spread of the run: the interquartile range of the repetitions of the benchmark measured,
as a share of their median.

--e2e: the end-to-end driver's JSON, one for each display. For each case, the median (and
quartiles) of the differences within rounds, zandrel − the GDI program and zandrel − the baseline,
and each program's own median.
"""
import argparse
import json
import sys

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
PROGRAMS = [("zandrel", "zandrel"), ("gdi", "GDI program"), ("baseline", "baseline")]
MIB = 1 << 20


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


def own(case, program, field):
    """The program's figures in the case's rounds, those that could be had."""
    return [r[program][field] for r in case["rounds"] if r[program][field] >= 0]


def differences(case, program, field):
    """zandrel − program within each round, where both figures could be had."""
    return [r["zandrel"][field] - r[program][field] for r in case["rounds"]
            if r["zandrel"][field] >= 0 and r[program][field] >= 0]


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


def e2e_goal_rows(e2e):
    """The issue's goals on one display: each case's figure against 0 (or the stretch's 10 ms)."""
    goals = [
        ("cover no later than the GDI program's", "gdi", "cover_ms", 0, 1, "ms", None),
        ("peak working set no larger than the GDI program's", "gdi", "peak_working_set_bytes", 0,
         MIB, "MiB", None),
        (f"stretch: cover within {STRETCH_MS} ms of the one-colour window's, pictures no larger "
         "than the screen", "baseline", "cover_ms", STRETCH_MS, 1, "ms",
         no_larger_than_the_screen),
    ]
    out = []
    for label, program, field, limit, scale, unit, only in goals:
        cases = [c for c in e2e["cases"] if not only or only(c, e2e)]
        figures = [(median(differences(c, program, field)), c["name"]) for c in cases]
        figures = [(m / scale, name) for m, name in figures if m is not None]
        if not figures:
            continue
        met = sum(m <= limit for m, _ in figures)
        worst, name = max(figures)
        out.append(f"| {label}, every case, {display(e2e)} (median of the differences within "
                   f"rounds) | {met} of {len(figures)} met; largest {worst:+.1f} {unit} ({name}) | "
                   f"{mark(met == len(figures))} |")
    return out


def e2e_tables(e2e):
    rounds = e2e["rounds"]
    head = f"{display(e2e)}, {rounds} rounds"
    rows = [f"#### {head}: zandrel − the others within each round, median (quartiles)", "",
            "| case | cover, − GDI program (ms) | peak working set, − GDI program (MiB) "
            "| cover, − baseline (ms) | peak working set, − baseline (MiB) | goals met |",
            "|---|---|---|---|---|---|"]
    for c in e2e["cases"]:
        cover_gdi = differences(c, "gdi", "cover_ms")
        peak_gdi = differences(c, "gdi", "peak_working_set_bytes")
        cover_base = differences(c, "baseline", "cover_ms")
        met = [median(cover_gdi) is not None and median(cover_gdi) <= 0,
               median(peak_gdi) is not None and median(peak_gdi) <= 0]
        stretch = ""
        if no_larger_than_the_screen(c, e2e):
            ok = median(cover_base) is not None and median(cover_base) <= STRETCH_MS
            stretch = f"; stretch {mark(ok)}"
        rows.append(f"| {c['name']} | {spread(cover_gdi, sign=True)} "
                    f"| {spread(peak_gdi, MIB, sign=True)} | {spread(cover_base, sign=True)} "
                    f"| {spread(differences(c, 'baseline', 'peak_working_set_bytes'), MIB, sign=True)} "
                    f"| cover {mark(met[0])}, memory {mark(met[1])}{stretch} |")
    rows += ["", f"#### {head}: each program's own median", "",
             "| case | cover (ms): zandrel | GDI | baseline "
             "| peak working set (MiB): zandrel | GDI | baseline "
             "| processor time to the cover (ms): zandrel | GDI | baseline "
             "| page faults to the cover: zandrel | GDI | baseline |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for c in e2e["cases"]:
        cells = [c["name"]]
        for field, scale, digits in (("cover_ms", 1, 1), ("peak_working_set_bytes", MIB, 1),
                                     ("processor_ms_to_cover", 1, 1),
                                     ("page_faults_to_cover", 1, 0)):
            for program, _ in PROGRAMS:
                m = median(own(c, program, field))
                cells.append("n/a" if m is None else f"{m / scale:.{digits}f}")
        rows.append("| " + " | ".join(cells) + " |")
    failed = [f"{c['name']} round {r['round']} {p}" for c in e2e["cases"] for r in c["rounds"]
              for p, _ in PROGRAMS if r[p]["cover_ms"] < 0 or r[p]["exit_code"] != 0]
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
