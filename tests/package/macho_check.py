#!/usr/bin/env python3
"""The Mac library checked as macOS 11's loader and code signing would check it.

    macho_check.py LIBRARY SDK

LIBRARY is a universal (fat) Mach-O library, SDK the stub SDK it was linked
against (cmake/macos-sdk), whose .tbd stubs say which library provides which
name. Prints each problem found and exits 1, or exits 0 when there is none:

- both slices, x86_64 and arm64, and nothing else;
- each a two-level-namespace dylib named @rpath/Quarvelind.dylib, for macOS 11.0;
- only load commands macOS 11 reads (no chained fixups);
- linking only the libraries the stubs describe, by their install names;
- exporting exactly _REALPluginMain;
- every import bound to a library by ordinal (no flat-namespace or
  dynamic_lookup binding) and listed in that library's stub for the slice;
- no debug map (object paths and times) in the symbol table;
- the arm64 slice's ad-hoc code signature valid on these bytes: every page
  hash recomputed (an x86_64 signature is checked the same way if present).

Python 3, standard library only.
"""

import hashlib
import os
import re
import struct
import sys

FAT_MAGIC = 0xCAFEBABE
MH_MAGIC_64 = 0xFEEDFACF
CPU_NAMES = {0x01000007: "x86_64", 0x0100000C: "arm64"}
MH_DYLIB = 6
MH_TWOLEVEL = 0x80
MH_FORCE_FLAT = 0x100

LC_SEGMENT_64 = 0x19
LC_SYMTAB = 0x2
LC_ID_DYLIB = 0xD
LC_LOAD_DYLIB = 0xC
LC_BUILD_VERSION = 0x32
LC_CODE_SIGNATURE = 0x1D
LC_DYLD_INFO_ONLY = 0x80000022
LC_DYLD_CHAINED_FIXUPS = 0x80000034
LC_DYLD_EXPORTS_TRIE = 0x80000033
# What a macOS 11 dylib made for the plug-in may carry.
KNOWN_COMMANDS = {
    LC_SEGMENT_64: "LC_SEGMENT_64", LC_SYMTAB: "LC_SYMTAB", 0xB: "LC_DYSYMTAB", LC_ID_DYLIB: "LC_ID_DYLIB",
    LC_LOAD_DYLIB: "LC_LOAD_DYLIB", 0x1B: "LC_UUID", LC_BUILD_VERSION: "LC_BUILD_VERSION",
    0x2A: "LC_SOURCE_VERSION", 0x26: "LC_FUNCTION_STARTS", 0x29: "LC_DATA_IN_CODE",
    LC_CODE_SIGNATURE: "LC_CODE_SIGNATURE", LC_DYLD_INFO_ONLY: "LC_DYLD_INFO_ONLY", 0x8000001C: "LC_RPATH",
}
PLATFORM_MACOS = 1
MINIMUM_OS = (11, 0, 0)
EXPORTS = ["_REALPluginMain"]
INSTALL_NAME = "@rpath/Quarvelind.dylib"
N_STAB = 0xE0

CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CS_ADHOC = 0x2
CS_HASHTYPE_SHA256 = 2


def read_stubs(sdk):
    """{install name: {target: set of names}} from every .tbd under sdk."""
    stubs = {}
    for folder, _, files in os.walk(sdk):
        for name in sorted(files):
            if not name.endswith(".tbd"):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = re.sub(r"#[^\n]*", "", f.read())
            install = re.search(r"install-name:\s*'([^']+)'", text).group(1)
            exports = {}
            for targets, symbols in re.findall(r"-\s*targets:\s*\[([^\]]*)\]\s*symbols:\s*\[([^\]]*)\]", text):
                for target in re.findall(r"[\w-]+", targets):
                    exports.setdefault(target.split("-")[0], set()).update(re.findall(r"[^\s,]+", symbols))
            stubs[install] = exports
    return stubs


def uleb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if not byte & 0x80:
            return value, at


def cstring(data, at):
    end = data.index(b"\0", at)
    return data[at:end].decode("utf-8", "replace"), end + 1


def exported_names(data, offset, size):
    """Every name in an export trie."""
    names = []
    trie = data[offset:offset + size]
    todo = [(0, "")]
    seen = set()
    while todo and trie:
        node, prefix = todo.pop()
        if node in seen or node >= len(trie):
            continue
        seen.add(node)
        terminal, at = uleb(trie, node)
        if terminal:
            names.append(prefix)
        at += terminal
        count = trie[at]
        at += 1
        for _ in range(count):
            edge, at = cstring(trie, at)
            child, at = uleb(trie, at)
            todo.append((child, prefix + edge))
    return sorted(names)


def bindings(data, offset, size, lazy):
    """(ordinal, name) of every bind in a table of bind opcodes."""
    result = []
    at, end = offset, offset + size
    ordinal, name = 0, ""
    while at < end:
        byte = data[at]
        at += 1
        opcode, immediate = byte & 0xF0, byte & 0x0F
        if opcode == 0x00:
            if not lazy:
                break
        elif opcode == 0x10:
            ordinal = immediate
        elif opcode == 0x20:
            ordinal, at = uleb(data, at)
        elif opcode == 0x30:
            ordinal = 0 if immediate == 0 else immediate - 16
        elif opcode == 0x40:
            name, at = cstring(data, at)
        elif opcode in (0x50, 0xB0):
            if opcode == 0xB0:
                result.append((ordinal, name))
        elif opcode == 0x60:
            _, at = uleb(data, at)  # the addend's bytes, read as unsigned: only their length matters
        elif opcode in (0x70, 0x80):
            _, at = uleb(data, at)
        elif opcode == 0x90:
            result.append((ordinal, name))
        elif opcode == 0xA0:
            result.append((ordinal, name))
            _, at = uleb(data, at)
        elif opcode == 0xC0:
            times, at = uleb(data, at)
            _, at = uleb(data, at)
            result.extend([(ordinal, name)] * times)
        else:
            result.append((None, "unknown bind opcode 0x%02x" % byte))
            break
    return result


def check_signature(data, dataoff, datasize, arch):
    """The problems of an embedded ad-hoc signature; none when it is valid."""
    blob = data[dataoff:dataoff + datasize]
    if len(blob) < 12 or struct.unpack(">I", blob[:4])[0] != CSMAGIC_EMBEDDED_SIGNATURE:
        return ["%s: the code signature is not an embedded signature" % arch]
    _, _, count = struct.unpack(">III", blob[:12])
    for i in range(count):
        _, blob_offset = struct.unpack(">II", blob[12 + 8 * i:20 + 8 * i])
        cd = blob[blob_offset:]
        if len(cd) < 44 or struct.unpack(">I", cd[:4])[0] != CSMAGIC_CODEDIRECTORY:
            continue
        (_, _, _, flags, hash_offset, _, _, code_slots, code_limit, hash_size, hash_type, _,
         page_log) = struct.unpack(">IIIIIIIIIBBBB", cd[:40])
        problems = []
        if not flags & CS_ADHOC:
            problems.append("%s: the code directory is not ad hoc (flags 0x%x)" % (arch, flags))
        if hash_type != CS_HASHTYPE_SHA256 or hash_size != 32:
            return problems + ["%s: the code directory's hashes are not SHA-256" % arch]
        if code_limit != dataoff:
            problems.append("%s: the signature covers %d bytes, not the %d before it" % (arch, code_limit, dataoff))
        page = 1 << page_log
        if code_slots != (code_limit + page - 1) // page:
            problems.append("%s: the signature has %d page hashes for %d bytes" % (arch, code_slots, code_limit))
        for slot in range(code_slots):
            stored = cd[hash_offset + 32 * slot:hash_offset + 32 * slot + 32]
            actual = hashlib.sha256(data[slot * page:min((slot + 1) * page, code_limit)]).digest()
            if stored != actual:
                problems.append("%s: page %d's hash does not match its bytes: the signature is broken" % (arch, slot))
                break
        return problems
    return ["%s: the code signature has no code directory" % arch]


def check_slice(data, arch, stubs, install_name):
    problems = []
    magic, _, _, filetype, ncmds, sizeofcmds, flags, _ = struct.unpack("<IiiIIIII", data[:32])
    if magic != MH_MAGIC_64 or filetype != MH_DYLIB:
        return ["%s: not a 64-bit Mach-O library" % arch]
    if not flags & MH_TWOLEVEL or flags & MH_FORCE_FLAT:
        problems.append("%s: not a two-level-namespace library: its imports name no library (flat namespace)" % arch)
    dylibs, info, signature, symtab = [], None, None, None
    at = 32
    for _ in range(ncmds):
        cmd, cmdsize = struct.unpack("<II", data[at:at + 8])
        body = data[at:at + cmdsize]
        if cmd == LC_DYLD_CHAINED_FIXUPS or cmd == LC_DYLD_EXPORTS_TRIE:
            problems.append("%s: chained fixups (load command 0x%x), which macOS 11's loader does not read" % (arch, cmd))
        elif cmd not in KNOWN_COMMANDS:
            problems.append("%s: load command 0x%x, which a macOS 11 plug-in does not carry" % (arch, cmd))
        if cmd == LC_BUILD_VERSION:
            platform, minos, _ = struct.unpack("<III", body[8:20])
            version = (minos >> 16, (minos >> 8) & 0xFF, minos & 0xFF)
            if platform != PLATFORM_MACOS or version != MINIMUM_OS:
                problems.append("%s: built for platform %d, minimum OS %d.%d.%d, not macOS %d.%d" %
                                ((arch, platform) + version + MINIMUM_OS[:2]))
        elif cmd in (LC_ID_DYLIB, LC_LOAD_DYLIB):
            name, _ = cstring(body, struct.unpack("<I", body[8:12])[0])
            if cmd == LC_LOAD_DYLIB:
                dylibs.append(name)
            elif name != install_name:
                problems.append("%s: its install name is %s, not %s" % (arch, name, install_name))
        elif cmd == LC_DYLD_INFO_ONLY:
            info = struct.unpack("<10I", body[8:48])
        elif cmd == LC_CODE_SIGNATURE:
            signature = struct.unpack("<II", body[8:16])
        elif cmd == LC_SYMTAB:
            symtab = struct.unpack("<IIII", body[8:24])
        at += cmdsize
    for name in dylibs:
        if name not in stubs:
            problems.append("%s: it links %s, which is not one of the system libraries it may link" % (arch, name))
    if info is None:
        problems.append("%s: no LC_DYLD_INFO_ONLY: no rebase, bind and export information macOS 11 reads" % arch)
    else:
        _, _, bind_off, bind_size, weak_off, weak_size, lazy_off, lazy_size, export_off, export_size = info
        exports = exported_names(data, export_off, export_size)
        if exports != EXPORTS:
            problems.append("%s: it exports %s, not only %s" % (arch, ", ".join(exports) or "nothing", EXPORTS[0]))
        imports = bindings(data, bind_off, bind_size, False) + bindings(data, lazy_off, lazy_size, True)
        for ordinal, name in sorted(set(imports), key=lambda b: (str(b[0]), b[1])):
            if ordinal is None:
                problems.append("%s: %s" % (arch, name))
            elif ordinal <= 0 or ordinal > len(dylibs):
                problems.append("%s: %s is bound by %s, not from a named library" %
                                (arch, name, {0: "the library itself", -1: "the main executable",
                                              -2: "flat-namespace lookup", -3: "weak lookup"}
                                 .get(ordinal, "library ordinal %d" % ordinal)))
            elif name not in stubs.get(dylibs[ordinal - 1], {}).get(arch, set()):
                problems.append("%s: %s is bound to %s, whose stub does not list it" % (arch, name, dylibs[ordinal - 1]))
        for _, name in bindings(data, weak_off, weak_size, False):
            problems.append("%s: %s is a weak definition coalesced at load time" % (arch, name))
    if symtab:
        symoff, nsyms, _, _ = symtab
        stabs = sum(1 for i in range(nsyms) if data[symoff + 16 * i + 4] & N_STAB)
        if stabs:
            problems.append("%s: a debug map of %d entries (object paths and times) is left in it" % (arch, stabs))
    if signature:
        problems.extend(check_signature(data, signature[0], signature[1], arch))
    elif arch == "arm64":
        problems.append("arm64: no code signature; macOS on arm64 runs only signed code")
    return problems


def check(data, stubs, install_name):
    if len(data) < 8 or struct.unpack(">I", data[:4])[0] != FAT_MAGIC:
        return ["not a universal (fat) Mach-O file"]
    count = struct.unpack(">I", data[4:8])[0]
    slices = {}
    for i in range(count):
        cpu, _, offset, size, _ = struct.unpack(">iiIII", data[8 + 20 * i:28 + 20 * i])
        slices[CPU_NAMES.get(cpu & 0xFFFFFFFF, "CPU type 0x%x" % (cpu & 0xFFFFFFFF))] = data[offset:offset + size]
    if sorted(slices) != ["arm64", "x86_64"]:
        return ["its slices are %s, not arm64 and x86_64" % (", ".join(sorted(slices)) or "none")]
    problems = []
    for arch in ("x86_64", "arm64"):
        problems.extend(check_slice(slices[arch], arch, stubs, install_name))
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    library, sdk = sys.argv[1:]
    with open(library, "rb") as f:
        data = f.read()
    problems = check(data, read_stubs(sdk), INSTALL_NAME)
    for problem in problems:
        print("%s: %s" % (library, problem))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
