#!/usr/bin/env python3
"""Runs the benchmark workloads side by side: each in Xojo through plughost,
in CPython and (where it can: Lua has no foreign calls) in Lua 5.4, doing the
same work and printing the same result. Prints each one's time (the whole
process, the median of several rounds), CPython's and Lua's time divided by
plughost's (above 1: plughost is faster), and fails when the outputs differ.

  python3 bench/suite/run.py                      every workload at full size
  python3 bench/suite/run.py --smoke              small sizes, outputs compared, no times
  python3 bench/suite/run.py --only fib,sieve --rounds 5 --markdown

The scripts are bench/suite/NAME.xs, NAME.py and NAME.lua, with %N% standing
for the size. The plug-in workload's CPython side calls C functions of the
same shapes through ctypes (bench/ctypes_target.c, compiled here with cc).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# name, what the table calls it (with {n}), full size, smoke size
WORKLOADS = [
    ("fib", "recursive fib({n})", 32, 15),
    ("sieve", "sieve to {n} on a Boolean array", 2000000, 10000),
    ("matrix", "{n}x{n} Double matrix product on 1-D arrays", 300, 20),
    ("collatz", "Collatz steps for 1..{n} (Select Case)", 300000, 1000),
    ("concat", "s = s + \"abc\" {n} times", 100000, 1000),
    ("mid_instr", "Mid at every position, then InStr, on {n} bytes", 81920, 1280),
    ("split_join", "Join, Split and ToInteger of {n} numbers", 200000, 1000),
    ("sort", "sort of {n} Integers", 200000, 1000),
    ("geometry", "{n} x 4 plug-in calls (vs ctypes)", 500000, 1000),
    ("objects", "{n} field writes and virtual calls, {n}/10 objects made", 1000000, 1000),
]


def sized(name, language, size, folder):
    with open(os.path.join(HERE, name + "." + language), encoding="utf-8") as source:
        text = source.read().replace("%N%", str(size))
    path = os.path.join(folder, name + "." + language)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)
    return path


def run(command):
    """The output and the seconds one run of a command takes."""
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    took = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(" ".join(command) + " failed (" + str(done.returncode) + "): " +
                           done.stderr.decode(errors="replace").strip())
    return done.stdout.decode(errors="replace").replace("\r\n", "\n"), took


def ctypes_library(folder):
    compiler = os.environ.get("CC") or shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if not compiler:
        raise RuntimeError("no C compiler for bench/ctypes_target.c")
    library = os.path.join(folder, "ctypes_target.so")
    subprocess.run([compiler, "-O2", "-shared", "-fPIC", "-o", library, os.path.join(HERE, "..", "ctypes_target.c")],
                   check=True)
    return library


def seconds(value):
    return "–" if value is None else ("%.3f s" % value if value < 10 else "%.1f s" % value)


def ratio(other, mine):
    return "–" if other is None or not mine else "%.2f" % (other / mine)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--plughost", default=os.path.join(ROOT, "build", "default", "tools", "plughost"))
    parser.add_argument("--python", default=sys.executable or "python3")
    parser.add_argument("--lua", default=shutil.which("lua5.4") or "")
    parser.add_argument("--smoke", action="store_true", help="small sizes; compare outputs, print no times")
    parser.add_argument("--rounds", type=int, default=3, help="runs of each, the median is shown")
    parser.add_argument("--only", default="", help="workloads by name, separated by commas")
    parser.add_argument("--markdown", action="store_true", help="the table as Markdown")
    args = parser.parse_args()
    if not os.access(args.plughost, os.X_OK):
        sys.exit("run.py: no plughost at " + args.plughost + " (build it, or give --plughost)")
    if not args.lua:
        if args.smoke:
            sys.exit("run.py: lua5.4 is not on the PATH (apt-get install lua5.4)")
        print("lua5.4 not found: the Lua column is left out", file=sys.stderr)
    chosen = [w for w in WORKLOADS if not args.only or w[0] in args.only.split(",")]
    rounds = 1 if args.smoke else max(1, args.rounds)

    mismatches = []
    rows = []
    with tempfile.TemporaryDirectory(prefix="plughost_suite_") as folder:
        library = ctypes_library(folder)
        for name, title, full, smoke in chosen:
            size = smoke if args.smoke else full
            commands = {"plughost": [args.plughost, "run", sized(name, "xs", size, folder)],
                        "CPython": [args.python, sized(name, "py", size, folder), library]}
            if args.lua and os.path.exists(os.path.join(HERE, name + ".lua")):
                commands["Lua"] = [args.lua, sized(name, "lua", size, folder)]
            outputs, times = {}, {}
            for who, command in commands.items():
                took = []
                for _ in range(rounds):
                    outputs[who], t = run(command)
                    took.append(t)
                times[who] = statistics.median(took)
            expected = outputs["CPython"]
            for who, output in outputs.items():
                if output != expected:
                    mismatches.append("%s: %s printed %r, CPython %r" % (name, who, output, expected))
            rows.append((title.format(n=size), times.get("plughost"), times.get("CPython"), times.get("Lua")))
            if args.smoke:
                print("%-12s %s" % (name, "same output" if all(o == expected for o in outputs.values())
                                   else "OUTPUTS DIFFER"))
                sys.stdout.flush()

    if not args.smoke:
        header = ("workload", "plughost", "CPython", "Lua 5.4", "vs CPython", "vs Lua")
        table = [(t, seconds(p), seconds(c), seconds(l), ratio(c, p), ratio(l, p)) for t, p, c, l in rows]
        if args.markdown:
            print("| " + " | ".join(header) + " |")
            print("|---|" + "---:|" * (len(header) - 1))
            for row in table:
                print("| " + " | ".join(row) + " |")
        else:
            widths = [max(len(r[i]) for r in table + [header]) for i in range(len(header))]
            for row in [header] + table:
                print("  ".join(cell.ljust(widths[0]) if i == 0 else cell.rjust(widths[i]) for i, cell in enumerate(row)))
    for mismatch in mismatches:
        print("run.py: " + mismatch, file=sys.stderr)
    sys.exit(1 if mismatches else 0)


if __name__ == "__main__":
    main()
