#!/usr/bin/env python3
"""The table of ratios from one run of scripts/bench, in Markdown.

    bench/report.py NATIVE_JSON WINDOWS_JSON [E2E_JSON]

Each figure is the median of a benchmark's repetitions (real time); each ratio divides two figures
of the same run of the same build, so the machine's speed at that moment cancels out. Beside the
ratios, the spread of the run: the interquartile range of the repetitions of the benchmark measured,
as a share of their median. The end-to-end figures are medians with their quartiles.
"""
import json
import sys

DECODE_CASES = ["rgb24_1920x1080", "rgb24_3840x2160", "rgb32_3840x2160", "pal8_3840x2160",
                "rle8_3840x2160"]
COMPOSE_CASES = ["centre_1920x1080_on_3840x2160", "tile_300x200_on_3840x2160",
                 "tile_8x8_on_3840x2160", "tile_1x1_on_3840x2160"]
# Compose within so many times the memset (both builds).
COMPOSE_GOALS = {"centre_1920x1080_on_3840x2160": 2.5, "tile_300x200_on_3840x2160": 2.5,
                 "tile_8x8_on_3840x2160": 3.0, "tile_1x1_on_3840x2160": 3.0}
# The cover within the baseline's time and so many milliseconds.
COVER_GOAL_MS = 20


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
    out = ["| case | compose ÷ memset, native | under Wine | GDI loop ÷ ours, under Wine "
           "| spread of the compose, native | under Wine |",
           "|---|---|---|---|---|---|"]
    for c in COMPOSE_CASES:
        row = [c]
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_Compose/{c}", "BM_Memset/3840x2160")))
        row.append(fmt(ratio(wine, f"BM_GdiTile/{c}", f"BM_Compose/{c}"), 1))
        for s in spreads:
            row.append(percent(s, f"BM_Compose/{c}"))
        out.append("| " + " | ".join(row) + " |")
    memset = ["BM_Memset/3840x2160", "", "", ""] + [percent(s, "BM_Memset/3840x2160")
                                                    for s in spreads]
    out.append("| " + " | ".join(memset) + " |")
    return out


def goals(native, wine, e2e):
    out = ["| goal | figure | met |", "|---|---|---|"]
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
    for c in COMPOSE_CASES:
        for label, t in (("native", native), ("under Wine", wine)):
            r = ratio(t, f"BM_Compose/{c}", "BM_Memset/3840x2160")
            goal = COMPOSE_GOALS[c]
            out.append(f"| compose {c} ≤ {goal:g} × memset, {label} | {fmt(r)} × | "
                       f"{mark(r is not None and r <= goal)} |")
    r = ratio(wine, "BM_GdiTile/tile_1x1_on_3840x2160", "BM_Compose/tile_1x1_on_3840x2160")
    out.append(f"| tile_1x1 ≥ 20 × faster than the GDI loop | {fmt(r, 0)} × | "
               f"{mark(r is not None and r >= 20)} |")
    slowest = [ratio(wine, f"BM_GdiTile/{c}", f"BM_Compose/{c}") for c in COMPOSE_CASES]
    slowest = [s for s in slowest if s is not None]
    worst = min(slowest) if slowest else None
    out.append(f"| faster than the GDI loop on every case | slowest case {fmt(worst)} × | "
               f"{mark(worst is not None and worst > 1)} |")
    if e2e:
        z, b = e2e["zandrel"], e2e["baseline"]
        over = z["cover_ms_median"] - b["cover_ms_median"]
        out.append(f"| cover within the baseline's time + {COVER_GOAL_MS} ms (medians of "
                   f"{e2e['runs']}) | {b['cover_ms_median']:.0f} ms + {over:.0f} ms | "
                   f"{mark(over <= COVER_GOAL_MS)} |")
        cpu_over = e2e["processor_ms_to_cover_over_baseline_median"]
        out.append(f"| processor time to the cover within the baseline's + {COVER_GOAL_MS} ms | "
                   f"{b['processor_ms_to_cover_median']:.0f} ms + {cpu_over:.0f} ms | "
                   f"{mark(cpu_over <= COVER_GOAL_MS)} |")
        cpu = z["processor_ms_over_5s_median"]
        out.append(f"| no processor time over 5 s of waiting | {cpu:.0f} ms "
                   f"(the clock counts in 10 ms) | {mark(0 <= cpu <= 10)} |")
        peak, budget = z["peak_working_set_bytes_median"], e2e["peak_working_set_budget_bytes"]
        mib = 1 << 20
        out.append(f"| peak working set ≤ (file + picture + surface) × 1.1 + baseline's | "
                   f"{peak / mib:.1f} MiB of {budget / mib:.1f} MiB | {mark(peak <= budget)} |")
    return out


def spread(summary, name, digits=1, scale=1.0):
    """A median with its quartiles: "m (q1–q3)"."""
    m, q1, q3 = (summary[f"{name}_{k}"] for k in ("median", "q1", "q3"))
    if m < 0:
        return "n/a"
    return f"{m / scale:.{digits}f} ({q1 / scale:.{digits}f}–{q3 / scale:.{digits}f})"


def e2e_table(e2e):
    z, b = e2e["zandrel"], e2e["baseline"]
    mib = 1 << 20
    load = e2e.get("load_average_at_pairs") or []
    load = [x for x in load if x >= 0]
    rows = [
        "| median (quartiles) | baseline | zandrel | zandrel − baseline |",
        "|---|---|---|---|",
        f"| CreateProcess → cover up, {e2e['runs']} runs of each, interleaved (ms) "
        f"| {spread(b, 'cover_ms')} | {spread(z, 'cover_ms')} "
        f"| {e2e['cover_ms_over_baseline_median']:.1f}; within pairs "
        f"{spread(e2e, 'cover_ms_over_baseline_in_pairs')} |",
        f"| processor time until then ({z['processor_clock']}, ms) "
        f"| {spread(b, 'processor_ms_to_cover')} | {spread(z, 'processor_ms_to_cover')} "
        f"| {e2e['processor_ms_to_cover_over_baseline_median']:.1f} |",
        f"| page faults until then | {spread(b, 'page_faults_to_cover', 0)} "
        f"| {spread(z, 'page_faults_to_cover', 0)} "
        f"| {e2e['page_faults_to_cover_over_baseline_median']:.0f} |",
        f"| processor time over 5 s of waiting, {e2e['waiting_runs']} runs (ms) "
        f"| {spread(b, 'processor_ms_over_5s')} | {spread(z, 'processor_ms_over_5s')} | |",
        f"| peak working set (MiB) | {spread(b, 'peak_working_set_bytes', 1, mib)} "
        f"| {spread(z, 'peak_working_set_bytes', 1, mib)} "
        f"| {e2e['peak_working_set_over_baseline_bytes'] / mib:.1f} |",
        f"| file + picture + surface (MiB) | | "
        f"{(e2e['file_bytes'] + e2e['picture_bytes'] + e2e['surface_bytes']) / mib:.1f} | |",
    ]
    if load:
        rows += ["", f"The machine's load average over one minute during the pairs: "
                     f"{min(load):.2f} to {max(load):.2f}."]
    return rows


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    native, native_spreads = medians(sys.argv[1])
    wine, wine_spreads = medians(sys.argv[2])
    spreads = (native_spreads, wine_spreads)
    e2e = None
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="utf-8") as f:
            e2e = json.load(f)
    lines = ["### Goals", ""] + goals(native, wine, e2e)
    lines += ["", "### Decoding (median real time, ratios)", ""] + decode_table(native, wine, spreads)
    lines += ["", "### Composing on 3840 × 2160", ""] + compose_table(native, wine, spreads)
    if e2e:
        lines += ["", "### End to end, 1920 × 1080 under Wine", ""] + e2e_table(e2e)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
