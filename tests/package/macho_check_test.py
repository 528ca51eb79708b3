#!/usr/bin/env python3
"""macho_check.py on the packaged Mac library, and each of its checks refusing a file made wrong in that one way.

    macho_check_test.py PACKAGE PROBE UNSTRIPPED SDK

PACKAGE is the Xojo package holding Mac Universal; PROBE the test probe
library (it exports more than the entry); UNSTRIPPED the library as linked
(its debug map still in it); SDK the stub SDK. Exits 1 on the first
difference from what is expected. Python 3, standard library only.
"""

import copy
import os
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import macho_check  # noqa: E402

MEMBER = "Quarvelind/Build Resources/Mac Universal/Quarvelind.dylib"


def slices(data):
    """{arch: (offset, size)} from a universal header."""
    result = {}
    for i in range(struct.unpack(">I", data[4:8])[0]):
        cpu, _, offset, size, _ = struct.unpack(">IiIII", data[8 + 20 * i:28 + 20 * i])
        result[macho_check.CPU_NAMES.get(cpu, hex(cpu))] = (offset, size)
    return result


def commands(data, base):
    """(file offset, command) of each load command of the slice at base."""
    at, found = base + 32, []
    for _ in range(struct.unpack("<I", data[base + 16:base + 20])[0]):
        cmd, size = struct.unpack("<II", data[at:at + 8])
        found.append((at, cmd))
        at += size
    return found


def section_offset(data, base, name):
    for at, cmd in commands(data, base):
        if cmd != macho_check.LC_SEGMENT_64:
            continue
        for s in range(struct.unpack("<I", data[at + 64:at + 68])[0]):
            header = at + 72 + 80 * s
            if data[header:header + 16].rstrip(b"\0") == name:
                return base + struct.unpack("<I", data[header + 48:header + 52])[0]
    raise AssertionError("no section %r" % name)


def changed(data, change):
    data = bytearray(data)
    change(data, slices(data))
    return bytes(data)


def other_architecture(data, s):
    for i in range(struct.unpack(">I", data[4:8])[0]):
        if data[8 + 20 * i:12 + 20 * i] == b"\x01\x00\x00\x0c":
            data[8 + 20 * i:12 + 20 * i] = b"\x00\x00\x00\x07"  # arm64 -> 32-bit x86


def newer_minimum(data, s):
    base = s["x86_64"][0]
    for at, cmd in commands(data, base):
        if cmd == macho_check.LC_BUILD_VERSION:
            data[at + 12:at + 16] = struct.pack("<I", 12 << 16)


def broken_signature(data, s):
    at = section_offset(data, s["arm64"][0], b"__text")
    data[at] ^= 0xFF


def flat_namespace(data, s):
    base = s["x86_64"][0]
    flags = struct.unpack("<I", data[base + 24:base + 28])[0]
    data[base + 24:base + 28] = struct.pack("<I", flags & ~macho_check.MH_TWOLEVEL)


def chained_fixups(data, s):
    base = s["x86_64"][0]
    for at, cmd in commands(data, base):
        if cmd == macho_check.LC_DYLD_INFO_ONLY:
            data[at:at + 4] = struct.pack("<I", macho_check.LC_DYLD_CHAINED_FIXUPS)


def another_library(data, s):
    base, size = s["x86_64"]
    at = data.find(b"/usr/lib/libc++.1.dylib", base, base + size)
    data[at:at + 23] = b"/usr/lib/libc++.9.dylib"


def main():
    package, probe, unstripped, sdk = sys.argv[1:]
    with zipfile.ZipFile(package) as archive:
        library = archive.read(MEMBER)
    stubs = macho_check.read_stubs(sdk)
    with open(probe, "rb") as f:
        probe_bytes = f.read()
    with open(unstripped, "rb") as f:
        unstripped_bytes = f.read()
    thin_offset, thin_size = slices(library)["x86_64"]
    without_getenv = copy.deepcopy(stubs)
    for exports in without_getenv["/usr/lib/libSystem.B.dylib"].values():
        exports.discard("_getenv")

    failures = []
    found = macho_check.check(library, stubs, macho_check.INSTALL_NAME)
    if found:
        failures.append("the packaged library fails its checks:\n  " + "\n  ".join(found))
    else:
        print("the packaged Mac Universal library passes every check")
    cases = [
        ("a thin x86_64 file", library[thin_offset:thin_offset + thin_size], stubs, "not a universal (fat) Mach-O file"),
        ("another architecture", changed(library, other_architecture), stubs, "its slices are CPU type 0x7, x86_64"),
        ("an extra export", probe_bytes, stubs, "arm64: it exports _ProbeApplyFlagRule"),
        ("a newer minimum OS", changed(library, newer_minimum), stubs, "x86_64: built for platform 1, minimum OS 12.0.0"),
        ("a broken signature", changed(library, broken_signature), stubs, "'s hash does not match its bytes: the signature is broken"),
        ("a flat namespace", changed(library, flat_namespace), stubs, "x86_64: not a two-level-namespace library"),
        ("chained fixups", changed(library, chained_fixups), stubs, "x86_64: chained fixups (load command 0x80000034)"),
        ("a library no stub describes", changed(library, another_library), stubs,
         "x86_64: it links /usr/lib/libc++.9.dylib, which is not one of"),
        ("an import its stub does not list", library, without_getenv,
         "_getenv is bound to /usr/lib/libSystem.B.dylib, whose stub does not list it"),
        ("a debug map", unstripped_bytes, stubs, "a debug map of"),
    ]
    for name, data, case_stubs, expected in cases:
        problems = macho_check.check(data, case_stubs, macho_check.INSTALL_NAME)
        if any(expected in problem for problem in problems):
            print("refused, %s: %s" % (name, next(p for p in problems if expected in p)))
        else:
            failures.append("%s: expected a problem with %r, found %s" % (name, expected, problems or "none"))
    for failure in failures:
        print("FAIL " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
