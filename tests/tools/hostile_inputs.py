#!/usr/bin/env python3
"""plughost meets hostile input and a user's typos: every row is one command
line, run with TMPDIR an empty folder of its own, and must give its exit
code and its message (a regular expression on standard error), leave
nothing in TMPDIR, and, where it says so, print what a strict parser reads
back (JSON on standard output, JUnit XML in the file named).

    hostile_inputs.py PLUGHOST PLUGIN FAULTY_PLUGIN WORK_FOLDER

A cross build's plughost runs through QUARVELIND_TARGET_RUNNER (a command
line); rows that need what Windows lacks (devices, FIFOs) are left out there.
"""

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import threading
import xml.etree.ElementTree as ElementTree

RUNNER = shlex.split(os.environ.get("QUARVELIND_TARGET_RUNNER", ""))
WINE = any("wine" in part for part in RUNNER)
POSIX = not WINE and os.name == "posix"


def main():
    plughost, plugin, faulty, work = (os.path.abspath(path) for path in sys.argv[1:5])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.chdir(work)

    def write(name, data):
        with open(name, "wb") as f:
            f.write(data)
        return name

    faulty = os.path.relpath(faulty)  # describe names a plug-in by the path given
    with open(plugin, "rb") as f:
        library = f.read()
    # The library made for another machine: its ELF or PE machine number patched.
    other = bytearray(library)
    if library[:2] == b"MZ":
        at = int.from_bytes(library[0x3C:0x40], "little") + 4
        other[at:at + 2] = (0xAA64).to_bytes(2, "little")
        other_name = "AArch64"
    else:
        native = int.from_bytes(library[18:20], "little")
        other[18:20] = (0xB7 if native != 0xB7 else 0x3E).to_bytes(2, "little")
        other_name = "AArch64" if native != 0xB7 else "x86-64"
    write("other-machine.so", bytes(other))
    # The last cut falls well inside the library even where it is small (a
    # Release build's has no debug information).
    late = 262144 if len(library) > 2 * 262144 else len(library) // 2 // 4096 * 4096
    for size in (4096, 65536, late):
        write("head-%d.so" % size, library[:size])
    write("text.so", b"Print(1)\n" * 100)
    write("ok.xs", b"Print(1)\n")
    write("other.xs", b"Print(2)\n")
    write("bom-crlf.xs", b"\xef\xbb\xbfPrint(2)\r\nPrint(3)\r\n")
    write("zero-byte.xs", b"Print(1) \x00 x\n")
    write("deep.xs", b"Print(" + b"(" * 500000 + b"1" + b")" * 500000 + b")\n")
    write("no-tests.xs", b"Sub Helper()\nEnd Sub\n")
    write("latin1.xs", b'Sub Latin1Test()\n  Assert.AreEqual("caf\xe9", "cafe", "na\xefve")\nEnd Sub\n')
    write("broken.xs", b"Sub BrokenTest()\n  Print(\nEnd Sub\n")
    os.makedirs("groups", exist_ok=True)
    write("groups/Odd.xojo_code",
          b"#tag Class\nProtected Class Odd\nInherits TestGroup\n"
          b"\t#tag Method, Flags = &h0\n\t\tSub EmptyTest()\n\t\tEnd Sub\n\t#tag EndMethod\n"
          b"\t#tag Method, Flags = &h0\n\t\tSub BytesTest()\n\t\t  Assert.Fail(\"]]> <&caf\xe9\" + Chr(1))\n"
          b"\t\tEnd Sub\n\t#tag EndMethod\n"
          b"\t#tag Method, Flags = &h0\n\t\tSub LeftOutTest()\n\t\t  Assert.Pass\n\t\tEnd Sub\n\t#tag EndMethod\n"
          b"End Class\n#tag EndClass\n")
    write("states.xs", b"Sub EmptyTest()\nEnd Sub\nSub LeftOutTest()\n  Assert.Fail(\"<&]]>\")\nEnd Sub\n")
    with open("huge.xs", "wb") as f:
        f.truncate((64 << 20) + 1)  # sparse: no disk used
    os.makedirs("folder.xs", exist_ok=True)
    if POSIX:
        os.mkfifo("fifo.xs")

    def fed_fifo():
        # A writer for the FIFO, which plughost opens as a reader.
        def feed():
            with open("fifo.xs", "wb") as f:
                f.write(b"Print(4)\n")
        threading.Thread(target=feed, daemon=True).start()

    usage = r"try 'plughost --help'\n$"
    # label, arguments, exit code, standard error (regex); then, optionally,
    # a check of the standard output and of the files, env, stdin, a setup.
    rows = [
        # A folder given to run is a project of .xojo_code classes.
        ("a folder as the script", ["run", "folder.xs"], 2, r"^plughost: folder\.xs holds no \.xojo_code files\n$"),
        ("a missing script", ["run", "missing.xs"], 2,
         r"^plughost: cannot read missing\.xs: No such file or directory\n$"),
        ("a script above 64 MB", ["run", "huge.xs"], 2,
         r"^plughost: cannot read huge\.xs: larger than 64 MB, the largest script plughost reads\n$"),
        ("a byte-order mark and CRLF", ["run", "bom-crlf.xs"], 0, r"^$", {"stdout": "2\n3\n"}),
        ("a NUL outside a string", ["run", "zero-byte.xs"], 4,
         r"^zero-byte\.xs:1:10: error: unexpected character '\\x00'\nPrint\(1\) \\x00 x\n {9}\^\n$"),
        ("a 1 MB line nested too deeply", ["run", "deep.xs"], 4,
         r"^deep\.xs:1:\d+: error: nested too deeply\n\.\.\.\(+\.\.\.\n {43}\^\n$"),
        ("a truncated library (4 KB)", ["describe", "head-4096.so"], 5,
         r"^plughost: cannot load head-4096\.so: truncated: 4096 bytes, but its \w[\w ]* reach byte \d+\n$"),
        ("a truncated library (64 KB)", ["run", "head-65536.so", "ok.xs"], 5,
         r"^plughost: cannot load head-65536\.so: truncated: 65536 bytes"),
        ("a truncated library (%d KB)" % (late // 1024), ["describe", "head-%d.so" % late], 5,
         r"^plughost: cannot load head-%d\.so: truncated: %d bytes" % (late, late)),
        ("a library for another machine", ["describe", "other-machine.so"], 5,
         r"^plughost: cannot load other-machine\.so: built for %s \((ELF|PE)\); this host loads " % other_name),
        ("a text file as the plug-in", ["describe", "text.so"], 5,
         r"^plughost: cannot load text\.so: not a library: no ELF, PE or Mach-O header"),
        ("a mistyped command", ["desribe"], 2,
         r"^plughost: unknown command desribe; did you mean describe\?\n" + usage),
        ("a mistyped option", ["describe", "--jsn"], 2,
         r"^plughost: unknown option --jsn for describe; did you mean --json\?\n" + usage),
        ("an option before any command", ["--bogus"], 2, r"^plughost: unknown option --bogus\n" + usage),
        ("a host option before the command", ["--timeout", "30", "run", "ok.xs"], 0, r"^$", {"stdout": "1\n"}),
        ("a script where the plug-in goes", ["run", "ok.xs", "other.xs"], 2,
         r"^plughost: ok\.xs is a script, where run expects a plug-in library\nusage: plughost run [^\n]*\n"
         r"( +plughost run [^\n]*\n)+" + usage),
        ("a test script without tests", ["test", "no-tests.xs"], 6,
         r"^plughost: no tests found \(a test is a method"),
        ("a plug-in printing while describe --json loads it", ["describe", "--json", faulty], 0,
         r"printed by the plug-in", {"env": {"FAULTY_PRINT_AT_LOAD": "1"}, "json": faulty}),
        ("names that are not UTF-8 in describe --json", ["describe", "--json", faulty], 0, r"^$",
         {"env": {"FAULTY_LATIN1_NAMES": "1"}, "json": faulty, "latin1": True}),
        ("JUnit: a compile failure and bytes that are not UTF-8",
         ["test", "--junit", "report.xml", "broken.xs", "latin1.xs"], 4,
         r"^broken\.xs:2:9: error: expected an expression", {"junit": "report.xml"}),
        ("JUnit: every state, a compile failure among them",
         ["test", "--junit", "states.xml", "-x", "states.LeftOut", "states.xs", "broken.xs", "latin1.xs"], 4,
         r"^broken\.xs:2:9: error: expected an expression", {"junit": "states.xml"}),
        ("JUnit: a report that cannot be written", ["test", "--junit", "folder.xs", "latin1.xs"], 2,
         r"^plughost: cannot write folder\.xs: Is a directory\n$" if POSIX else r"^plughost: cannot write folder\.xs: "),
        ("JUnit: a test group's every state, and bytes XML cannot hold raw",
         ["test", "--junit", "groups.xml", "-x", "Odd.LeftOut", "groups"], 6, r"^$", {"counts": "groups.xml"}),
        ("JUnit: a plug-in that does not load", ["test", "--junit", "unloadable.xml", "text.so", "latin1.xs"], 5,
         r"^plughost: cannot load text\.so: not a library", {"junit": "unloadable.xml", "load": True}),
    ]
    if POSIX:
        rows += [
            ("a device as the script", ["run", "/dev/zero"], 2,
             r"^plughost: cannot read /dev/zero: a device, not a script\n$"),
            ("endless standard input", ["run", "-"], 2,
             r"^plughost: cannot read standard input: larger than 64 MB", {"stdin": "/dev/zero"}),
            ("a FIFO as the script", ["run", "fifo.xs"], 0, r"^$", {"stdout": "4\n", "setup": fed_fifo}),
        ]

    failures = []
    for row in rows:
        label, args, want_exit, want_err = row[:4]
        extra = row[4] if len(row) > 4 else {}
        problems = run(plughost, work, args, want_exit, want_err, extra)
        print(("FAIL " if problems else "ok   ") + label)
        for problem in problems:
            print("     " + problem)
        if problems:
            failures.append(label)
    print("%d rows, %d failed" % (len(rows), len(failures)))
    return 1 if failures else 0


def run(plughost, work, args, want_exit, want_err, extra):
    tmp = os.path.join(work, "tmp")
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    env = dict(os.environ)
    env.pop("VOKDEBUG", None)
    env.update(extra.get("env", {}))
    command = RUNNER + [plughost] + args
    if WINE:
        # Wine keeps its server's folder under TMPDIR: the Windows program
        # gets its TMPDIR from cmd instead.
        command = RUNNER + ["cmd", "/c", "set", "TMPDIR=" + tmp + "&&", plughost] + args
    else:
        env["TMPDIR"] = tmp
    if "setup" in extra:
        extra["setup"]()
    stdin = open(extra["stdin"], "rb") if "stdin" in extra else subprocess.DEVNULL
    try:
        done = subprocess.run(command, env=env, stdin=stdin, capture_output=True, timeout=120)
    finally:
        if stdin is not subprocess.DEVNULL:
            stdin.close()
    out = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n") if WINE else done.stdout.decode("utf-8", "replace")
    err = done.stderr.decode("utf-8", "replace")
    problems = []
    if done.returncode != want_exit:
        problems.append("exit code %d, expected %d" % (done.returncode, want_exit))
    if not re.search(want_err, err, re.S):
        problems.append("standard error %r does not match %r" % (err[:2000], want_err))
    if len(err) > 4096:
        problems.append("standard error of %d bytes: a diagnostic should fit a screen" % len(err))
    if "stdout" in extra and out != extra["stdout"]:
        problems.append("standard output %r, expected %r" % (out[:2000], extra["stdout"]))
    if "json" in extra:
        problems += check_json(done.stdout, extra)
    if "junit" in extra:
        problems += check_junit(extra["junit"], extra.get("load", False))
    if "counts" in extra:
        problems += check_counts(extra["counts"])
    left = os.listdir(tmp)
    if left:
        problems.append("left in TMPDIR: %s" % left)
    return problems


def check_json(raw, extra):
    try:
        described = json.loads(raw.decode("utf-8", "strict"))
    except (UnicodeDecodeError, ValueError) as error:
        return ["standard output is not strict JSON: %s" % error]
    problems = []
    if described.get("plugin") != extra["json"]:
        problems.append("the plug-in is named %r, not by the path given" % described.get("plugin"))
    if extra.get("latin1"):
        names = {c["name"]: c for c in described["classes"]}
        latin1 = names.get("Caf\ufffd")
        if not latin1 or latin1.get("nameHex") != "436166e9":
            problems.append("the Latin-1 class is not Caf\\ufffd with nameHex 436166e9: %r" % sorted(names))
        elif latin1["sharedMethods"][0].get("declarationHex") != b"Na\xefve(x as integer)".hex():
            problems.append("the Latin-1 method has no declarationHex: %r" % latin1["sharedMethods"][0])
    return problems


def counts_disagree(root):
    """The counts each suite and the whole report claim, against the cases they hold."""
    problems = []
    totals = {"tests": 0, "failures": 0, "errors": 0, "skipped": 0}
    for suite in root.findall("./testsuite"):
        cases = suite.findall("./testcase")
        found = {"tests": len(cases),
                 "failures": sum(c.find("failure") is not None for c in cases),
                 "errors": sum(c.find("error") is not None for c in cases),
                 "skipped": sum(c.find("skipped") is not None for c in cases)}
        for key, value in found.items():
            totals[key] += value
            if suite.get(key) != str(value):
                problems.append("suite %s says %s=%s, holds %d" % (suite.get("name"), key, suite.get(key), value))
    for key, value in totals.items():
        if root.get(key) != str(value):
            problems.append("the report says %s=%s, holds %d" % (key, root.get(key), value))
    return problems


def check_counts(path):
    try:
        return counts_disagree(ElementTree.parse(path).getroot())
    except (OSError, ElementTree.ParseError) as error:
        return ["the JUnit report does not parse: %s" % error]


def check_junit(path, load_failure):
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError) as error:
        return ["the JUnit report does not parse: %s" % error]
    problems = counts_disagree(root)
    cases = root.findall("./testsuite/testcase")
    errors = [c for c in cases if c.find("error") is not None]
    if int(root.get("tests", "0")) == 0 or not errors:
        problems.append("the report counts no test or no error: %s" % ElementTree.tostring(root)[:500])
    kind = "LoadError" if load_failure else "CompileError"
    if not any(c.find("error").get("type") == kind for c in errors):
        problems.append("no %s case in the report" % kind)
    if not load_failure:
        failure = root.find("./testsuite/testcase/failure")
        if failure is None or "caf\ufffd" not in failure.get("message", ""):
            problems.append("the failure message does not hold caf\\ufffd")
    return problems


if __name__ == "__main__":
    sys.exit(main())
