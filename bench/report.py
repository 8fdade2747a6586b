#!/usr/bin/env python3
"""The table of ratios from one run of scripts/bench, in Markdown.

    bench/report.py NATIVE_JSON WINDOWS_JSON [E2E_JSON]

Each figure is the median of a benchmark's repetitions (real time); each ratio divides two figures
of the same run of the same build, so the machine's speed at that moment cancels out.
"""
import json
import sys

DECODE_CASES = ["rgb24_1920x1080", "rgb24_3840x2160", "rgb32_3840x2160", "pal8_3840x2160",
                "rle8_3840x2160"]
COMPOSE_CASES = ["centre_1920x1080_on_3840x2160", "tile_300x200_on_3840x2160",
                 "tile_8x8_on_3840x2160", "tile_1x1_on_3840x2160"]
# Compose within so many times the memset (both builds).
COMPOSE_GOALS = {"centre_1920x1080_on_3840x2160": 2.5, "tile_300x200_on_3840x2160": 2.5,
                 "tile_8x8_on_3840x2160": 3.0, "tile_1x1_on_3840x2160": 5.0}


def medians(path):
    """Benchmark name -> median real time in milliseconds."""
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
    # A benchmark run once has no aggregates.
    for name, values in singles.items():
        if name not in times:
            values.sort()
            times[name] = values[len(values) // 2]
    return times, data.get("context", {})


def mark(ok):
    return "yes" if ok else "**no**"


def fmt(x, digits=2):
    return "n/a" if x is None else f"{x:.{digits}f}"


def ratio(t, a, b):
    return t[a] / t[b] if a in t and b in t and t[b] > 0 else None


def decode_table(native, wine):
    out = ["| case | decode ÷ memcpy, native | under Wine | stb ÷ ours, native | under Wine "
           "| LoadImageA ÷ ours, under Wine | first touch ÷ memcpy, native | under Wine |",
           "|---|---|---|---|---|---|---|---|"]
    for c in DECODE_CASES:
        row = [c]
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_Decode/zandrel/{c}", f"BM_Memcpy/{c}")))
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_Decode/stb/{c}", f"BM_Decode/zandrel/{c}")))
        row.append(fmt(ratio(wine, f"BM_GdiLoad/{c}", f"BM_Decode/zandrel/{c}")))
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_FirstTouch/{c}", f"BM_Memcpy/{c}")))
        out.append("| " + " | ".join(row) + " |")
    return out


def compose_table(native, wine):
    out = ["| case | compose ÷ memset, native | under Wine | GDI loop ÷ ours, under Wine |",
           "|---|---|---|---|"]
    for c in COMPOSE_CASES:
        row = [c]
        for t in (native, wine):
            row.append(fmt(ratio(t, f"BM_Compose/{c}", "BM_Memset/3840x2160")))
        row.append(fmt(ratio(wine, f"BM_GdiTile/{c}", f"BM_Compose/{c}"), 1))
        out.append("| " + " | ".join(row) + " |")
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
        out.append(f"| cover within the baseline's time + 30 ms | {b['cover_ms_median']:.0f} ms "
                   f"+ {over:.0f} ms | {mark(over <= 30)} |")
        cpu = z["processor_ms_over_5s_median"]
        out.append(f"| no processor time over 5 s of waiting | {cpu:.0f} ms "
                   f"(the clock counts in 10 ms) | {mark(0 <= cpu <= 10)} |")
        peak, budget = z["peak_working_set_bytes_median"], e2e["peak_working_set_budget_bytes"]
        mib = 1 << 20
        out.append(f"| peak working set ≤ (file + picture + surface) × 1.1 + baseline's | "
                   f"{peak / mib:.1f} MiB of {budget / mib:.1f} MiB | {mark(peak <= budget)} |")
    return out


def e2e_table(e2e):
    z, b = e2e["zandrel"], e2e["baseline"]
    mib = 1 << 20
    return [
        "| | baseline | zandrel |",
        "|---|---|---|",
        f"| CreateProcess → cover up, median of {e2e['runs']} (ms) | {b['cover_ms_median']:.1f} "
        f"| {z['cover_ms_median']:.1f} |",
        f"| processor time until then (ms) | {b['processor_ms_to_cover_median']:.0f} "
        f"| {z['processor_ms_to_cover_median']:.0f} |",
        f"| processor time over 5 s of waiting (ms) | {b['processor_ms_over_5s_median']:.0f} "
        f"| {z['processor_ms_over_5s_median']:.0f} |",
        f"| peak working set (MiB) | {b['peak_working_set_bytes_median'] / mib:.1f} "
        f"| {z['peak_working_set_bytes_median'] / mib:.1f} |",
        f"| file + picture + surface (MiB) | | {(e2e['file_bytes'] + e2e['picture_bytes'] + e2e['surface_bytes']) / mib:.1f} |",
    ]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    native, _ = medians(sys.argv[1])
    wine, _ = medians(sys.argv[2])
    e2e = None
    if len(sys.argv) > 3:
        with open(sys.argv[3], encoding="utf-8") as f:
            e2e = json.load(f)
    lines = ["### Goals", ""] + goals(native, wine, e2e)
    lines += ["", "### Decoding (median real time, ratios)", ""] + decode_table(native, wine)
    lines += ["", "### Composing on 3840 × 2160", ""] + compose_table(native, wine)
    if e2e:
        lines += ["", "### End to end, 1920 × 1080 under Wine", ""] + e2e_table(e2e)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
