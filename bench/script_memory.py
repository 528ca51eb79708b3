#!/usr/bin/env python3
"""Peak memory and time of plughost compiling and running large scripts.

Writes two kinds of script at a few sizes into a scratch folder, runs each
with `plughost run`, and prints the peak resident set size, the bytes it
takes per byte of source (all of it, and above an empty script's run)
and the wall time. A script of declarations is
the shape of `ScriptCompile` in plughost_bench; a script of short statements
has the most tree nodes per byte of source. The time per megabyte staying
flat from the smaller to the larger size shows compiling stays linear.

The scripts are written a line or a chunk at a time, never held whole: on
Linux a child's peak resident size starts from its parent's at the spawn
(execve keeps the larger), so a peak below what this process once took
would not show.

    python3 bench/script_memory.py build/default/tools/plughost [MB ...]
"""
import os
import subprocess
import sys
import tempfile
import time


def declarations(out, size):
    total, i = 0, 0
    while total < size:
        line = f"Var v{i} As Double = {i}.5 * 2\nv{i} = v{i} + 1\n"
        out.write(line)
        total += len(line)
        i += 1


def short_statements(out, size):
    head = "Var x As Integer\nVar y As Integer\n"
    pair = "x = x + 1\ny = x * 2\n"
    out.write(head)
    pairs = max(1, (size - len(head)) // len(pair))
    chunk = 1 << 16
    for start in range(0, pairs, chunk):
        out.write(pair * min(chunk, pairs - start))


def measure(plughost, path):
    """Peak RSS in bytes and wall seconds of one run, from the child's own rusage."""
    start = time.monotonic()
    child = subprocess.Popen([plughost, "run", path], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - start
    if child.returncode != 0:
        raise SystemExit(f"plughost run {path} exited with {child.returncode}")
    return usage.ru_maxrss * 1024, seconds


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    plughost = sys.argv[1]
    sizes = [int(mb) for mb in sys.argv[2:]] or [4, 32]
    with tempfile.TemporaryDirectory() as scratch:
        empty = os.path.join(scratch, "empty.xs")
        with open(empty, "w") as f:
            f.write("\n")
        floor, _ = measure(plughost, empty)
        print(f"plughost with an empty script: {floor / 2**20:.0f} MiB peak")
        print(f"{'script':<18} {'size':>8} {'peak RSS':>10} {'RSS/size':>9} {'above empty':>12} {'time':>8} {'s/MB':>7}")
        for name, make in (("declarations", declarations), ("short statements", short_statements)):
            for mb in sizes:
                path = os.path.join(scratch, f"{name.replace(' ', '_')}_{mb}.xs")
                with open(path, "w") as f:
                    make(f, mb * 2**20)
                size = os.path.getsize(path)
                peak, seconds = measure(plughost, path)
                os.remove(path)
                print(f"{name:<18} {size / 2**20:>5.0f} MB {peak / 2**20:>6.0f} MiB {peak / size:>8.1f}x"
                      f" {(peak - floor) / size:>11.1f}x {seconds:>7.2f}s {seconds / (size / 2**20):>7.3f}")


if __name__ == "__main__":
    main()
