#!/usr/bin/env python3
"""cmake --install into a fresh temporary prefix, then the installed-plughost
example of docs/plughost.md, line by line, from there; then the prefix as a
tool is moved about.

    install_test.py BUILD_DIR SOURCE_DIR [CMAKE]

The example is the first ```sh block under "## Installing" in docs/plughost.md.
Its `cmake --install build/default ...` line runs against BUILD_DIR, with HOME
set to a temporary folder, so "$HOME/.local" is the fresh prefix; each
`plughost` line must then run the installed plughost, exit 0 and print what
its trailing "# ..." comment says.

Then the prefix is copied to another folder and the original removed: no
installed file (nor any member of an installed zip) holds the path of the
build or source tree (unless QUARVELIND_SANITIZED is set: the sanitizers
write source paths into what they instrument), the copy's plughost runs the tour on the library it
finds beside itself, and, with that library gone, exits 5 naming the folders
of the copy it searched.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile

# A cross build's plughost runs through its emulator.
RUNNER = shlex.split(os.environ.get("QUARVELIND_TARGET_RUNNER", ""))


def example(document):
    text = document[document.index("\n## Installing\n"):]
    start = text.index("```sh\n") + len("```sh\n")
    return text[start:text.index("```", start)].splitlines()


def holding(prefix, paths):
    """The installed files, and members of installed zips, that hold any of the paths."""
    needles = [p.encode() for p in paths]
    found = []
    for folder, _, files in os.walk(prefix):
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                contents = [(os.path.relpath(path, prefix), f.read())]
            if zipfile.is_zipfile(path):
                with zipfile.ZipFile(path) as archive:
                    contents += [(contents[0][0] + ":" + m, archive.read(m)) for m in archive.namelist()]
            found += [where for where, data in contents if any(n in data for n in needles)]
    return found


def moved(prefix, scratch, build, source, env):
    """The failures of the installed prefix once copied to scratch and removed where it was."""
    failures = []
    copy = os.path.join(scratch, "moved")
    shutil.copytree(prefix, copy, symlinks=True)
    shutil.rmtree(prefix)
    if not os.environ.get("QUARVELIND_SANITIZED"):
        for where in holding(copy, [build, source]):
            failures.append("the installed %s holds the path of the build or source tree" % where)
    exe = next((os.path.join(copy, "bin", n) for n in ("plughost", "plughost.exe")
                if os.path.exists(os.path.join(copy, "bin", n))), None)
    if exe is None:
        return failures + ["no plughost in the copied prefix"]
    tour = shutil.copy(os.path.join(source, "examples", "tour.xs"), scratch)
    run = subprocess.run(RUNNER + [exe, "run", tour], cwd=scratch, env=env, capture_output=True, text=True)
    if run.returncode != 0 or not run.stdout:
        failures.append("the copied plughost runs no tour: exit %d\n%s" % (run.returncode, run.stderr))
    library_folders = []
    for folder, _, files in os.walk(copy):
        for name in files:
            if re.fullmatch(r"Quarvelind\.(so|dll|dylib)", name):
                os.remove(os.path.join(folder, name))
                library_folders.append(folder)
    run = subprocess.run(RUNNER + [exe, "describe"], cwd=scratch, env=env, capture_output=True, text=True)
    searched = re.findall(r"^  (.*)$", run.stderr, re.M)
    # Wine names the folders with its drive letter.
    named = [os.path.normpath(re.sub(r"^[A-Za-z]:", "", s.replace("\\", "/"))) for s in searched]
    wanted = [os.path.join(copy, "bin")] + library_folders
    if run.returncode != 5 or not all(any(n == w for n in named) for w in wanted):
        failures.append("with no library the copied plughost should exit 5 naming %s; it exited %d and said\n%s"
                        % (", ".join(wanted), run.returncode, run.stderr))
    return failures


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
        for wanted in (r"bin/plughost(\.exe)?", r"lib[^/]*(/[^/]+)?/Quarvelind\.(so|dll|dylib)",
                       r"share/quarvelind/Quarvelind-[0-9.]+\.xojo_plugin", r"share/doc/quarvelind/LICENSE",
                       r"share/doc/quarvelind/README\.md"):
            if not any(re.fullmatch(wanted, path) for path in installed):
                failures.append("nothing installed matches %s; installed: %s" % (wanted, ", ".join(installed)))
        failures += moved(prefix, tempfile.mkdtemp(prefix="moved.", dir=home), build, source, env)
    if ran == 0:
        failures.append("the installing example in docs/plughost.md runs no plughost")
    if failures:
        print("\n".join(failures))
        return 1
    print("installed into a temporary prefix; %d plughost lines of docs/plughost.md ran from there, and the tour "
          "from a copy" % ran)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
