#!/usr/bin/env python3
"""cmake --install into a fresh temporary prefix, then the installed-plughost
example of docs/plughost.md, line by line, from there.

    install_test.py BUILD_DIR SOURCE_DIR [CMAKE]

The example is the first ```sh block under "## Installing" in docs/plughost.md.
Its `cmake --install build/default ...` line runs against BUILD_DIR, with HOME
set to a temporary folder, so "$HOME/.local" is the fresh prefix; each
`plughost` line must then run the installed plughost, exit 0 and print what
its trailing "# ..." comment says.
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile

# A cross build's plughost runs through its emulator.
RUNNER = shlex.split(os.environ.get("QUARVELIND_TARGET_RUNNER", ""))


def example(document):
    text = document[document.index("\n## Installing\n"):]
    start = text.index("```sh\n") + len("```sh\n")
    return text[start:text.index("```", start)].splitlines()


def main(argv):
    build, source = os.path.abspath(argv[0]), os.path.abspath(argv[1])
    cmake = argv[2] if len(argv) > 2 else "cmake"
    with open(os.path.join(source, "docs", "plughost.md"), encoding="utf-8") as f:
        lines = example(f.read())
    failures = []
    ran = 0
    with tempfile.TemporaryDirectory(prefix="install_test.") as home:
        env = {k: v for k, v in os.environ.items() if k not in ("VOKDEBUG",)}
        env["HOME"] = home
        for line in lines:
            command, _, comment = line.partition("  #")
            command, expected = command.strip(), comment.strip()
            if not command:
                continue
            if command.startswith("cmake --install "):
                command = command.replace("cmake", shlex.quote(cmake), 1).replace("build/default", shlex.quote(build), 1)
                subprocess.run(command, shell=True, cwd=source, env=env, check=True, capture_output=True)
                continue
            match = re.fullmatch(r'export PATH="([^"]*)"', command)
            if match:
                env["PATH"] = subprocess.run(["sh", "-c", 'printf %s "' + match.group(1) + '"'], env=env,
                                             check=True, capture_output=True, text=True).stdout
                continue
            if not command.startswith("plughost"):
                failures.append("the example has a line this test does not know: " + line)
                continue
            # A Windows build installs plughost.exe.
            where = subprocess.run(["sh", "-c", "command -v plughost || command -v plughost.exe"], env=env,
                                   capture_output=True, text=True)
            if not where.stdout.strip().startswith(os.path.join(home, ".local", "bin")):
                failures.append("plughost is not the installed one: " + where.stdout.strip())
            if RUNNER:
                # A cross build's plughost, through its emulator.
                command = " ".join(map(shlex.quote, RUNNER + [where.stdout.strip()])) + command[len("plughost"):]
            run = subprocess.run(command, shell=True, cwd=home, env=env, capture_output=True, text=True)
            ran += 1
            if run.returncode != 0:
                failures.append("%s: exit %d\n%s" % (command, run.returncode, run.stderr))
            elif expected and run.stdout.strip() != expected:
                failures.append("%s: printed %r, docs/plughost.md says %r" % (command, run.stdout.strip(), expected))
        prefix = os.path.join(home, ".local")
        installed = sorted(os.path.relpath(os.path.join(d, f), prefix) for d, _, fs in os.walk(prefix) for f in fs)
        for wanted in (r"bin/plughost(\.exe)?", r"lib[^/]*(/[^/]+)?/Quarvelind\.(so|dll)",
                       r"share/quarvelind/Quarvelind-[0-9.]+\.xojo_plugin"):
            if not any(re.fullmatch(wanted, path) for path in installed):
                failures.append("nothing installed matches %s; installed: %s" % (wanted, ", ".join(installed)))
    if ran == 0:
        failures.append("the installing example in docs/plughost.md runs no plughost")
    if failures:
        print("\n".join(failures))
        return 1
    print("installed into a temporary prefix; %d plughost lines of docs/plughost.md ran from there" % ran)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
