#!/usr/bin/env python3
"""Turns quarvelind_bench's JSON output into the ratio tables of docs/benchmarks.md.

Each benchmark is a pair NAME/plugin and NAME/floor (with /SIZE after them for
the string builder); the table gives the fastest repetition of each, their
ratio and what the plug-in adds per call. The fastest rather than the median:
on a shared machine the noise only ever adds time.

    python3 bench/ratios.py bench.json
"""
import json
import sys


UNITS = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}


def fastest(path):
    with open(path) as f:
        data = json.load(f)
    times, rates, order = {}, {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        order.setdefault(name, (b.get("family_index", 0), b.get("per_family_instance_index", 0)))
        ns = b["real_time"] * UNITS[b["time_unit"]]
        if name not in times or ns < times[name]:
            times[name] = ns
            if "bytes_per_second" in b:
                rates[name] = b["bytes_per_second"]
    # In the order the benchmarks were registered, whatever order they ran in.
    return dict(sorted(times.items(), key=lambda item: order[item[0]])), rates


def split(name):
    parts = name.split("/")
    for i, part in enumerate(parts):
        if part in ("plugin", "floor"):
            return "/".join(parts[:i] + parts[i + 1:]), part
    return name, None


def main(path):
    times, rates = fastest(path)
    pairs, single = {}, []
    for name, ns in times.items():
        base, side = split(name)
        if side:
            pairs.setdefault(base, {})[side] = name
        else:
            single.append(name)
    print("| Benchmark | plug-in | floor | ratio | plug-in adds |")
    print("|---|---:|---:|---:|---:|")
    for base, sides in pairs.items():
        if "plugin" not in sides or "floor" not in sides:
            continue
        p, f = times[sides["plugin"]], times[sides["floor"]]
        extra = ""
        if sides["plugin"] in rates:
            extra = " (%.2f vs %.2f GB/s)" % (rates[sides["plugin"]] / 1e9, rates[sides["floor"]] / 1e9)
        print("| %s%s | %.1f ns | %.1f ns | %.2f | %+.1f ns |" % (base, extra, p, f, p / f, p - f))
    for name in single:
        print("| %s | %.0f ns | | | |" % (name, times[name]))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bench.json")
