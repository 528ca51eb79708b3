#!/usr/bin/env python3
"""Two libraries register the same: plughost's description of each, log lines included.

    same_description.py PLUGHOST LIBRARY OTHER

Runs "plughost describe --json" on each library with VOKDEBUG=1 (so the
plug-in's load lines are part of the description) and compares the
descriptions but for the library's own name. Exits 1 at a difference.
Python 3, standard library only.
"""

import json
import os
import subprocess
import sys


def describe(plughost, library):
    environment = dict(os.environ, VOKDEBUG="1")
    run = subprocess.run([plughost, "describe", "--json", library], capture_output=True, text=True,
                         env=environment, check=False)
    if run.returncode != 0:
        sys.exit("plughost describe %s failed (%d):\n%s" % (library, run.returncode, run.stderr))
    description = json.loads(run.stdout)
    description.pop("plugin")
    return description


def main():
    plughost, library, other = sys.argv[1:]
    mine, theirs = describe(plughost, library), describe(plughost, other)
    if mine != theirs:
        for key in sorted(set(mine) | set(theirs)):
            if mine.get(key) != theirs.get(key):
                print("%s: %s differs from %s in %r:\n  %s\n  %s" %
                      (library, key, other, key, json.dumps(mine.get(key))[:400], json.dumps(theirs.get(key))[:400]))
        sys.exit(1)
    print("%s and %s: the same description (%d classes, %d log lines)" %
          (library, other, len(mine["classes"]), len(mine["log"])))


if __name__ == "__main__":
    main()
