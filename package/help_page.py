#!/usr/bin/env python3
"""Writes the Quarvelind help page from what the library registers.

    help_page.py --describe DESCRIBE.json --version 1.0.0 \\
                 --platform "Linux x86-64" [--platform ...] --output index.html

DESCRIBE.json is what `plughost describe --json` prints for the packaged
library. The words come from help_text.py beside this script; the page lays
each class out as Xojo's language reference does: description, constructors,
properties, methods, shared methods, operators, notes, sample code,
compatibility. Every visible member the library registers needs its sentence
in help_text.py, and every sentence there needs its member: either gap stops
the script with a message, so the page cannot drift from the library.
Members with the attribute "Hidden" are left out, as the IDE leaves them out.
Only the standard library is used.
"""

import argparse
import html
import json
import os
import sys

# The words sit beside the script; no bytecode cache in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import help_text  # noqa: E402

SPDX = "MIT"
# The licence's own text, shown whole on the page as the package holds it beside the page.
LICENSE_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "LICENSE")
SCHEMA = 1  # the describe --json layout this script reads

# Declarations may spell a type in any letter case; the page writes each one
# as Xojo's reference does.
SECTIONS = ("contents", "conventions", "globals", "compatibility", "host-versions", "license")

XOJO_TYPES = {name.lower(): name for name in (
    "Boolean", "Color", "CFStringRef", "CString", "Currency", "Double", "Int8", "Int16", "Int32", "Int64",
    "Integer", "MemoryBlock", "Object", "OSType", "Ptr", "PString", "Short", "Single", "String", "Text",
    "UInt8", "UInt16", "UInt32", "UInt64", "Byte", "Variant", "WindowPtr", "WString")}


class Drift(Exception):
    """The library and help_text.py disagree."""


def esc(text):
    return html.escape(text, quote=True)


def hidden(element):
    return "Hidden" in (element.get("attributes") or {})


def console_safe(element):
    return "console-safe" in element.get("flagNames", [])


def is_constructor(method):
    return (method.get("parsed") or {}).get("name", "").lower() == "constructor"


def is_operator(method):
    return (method.get("parsed") or {}).get("name", "").lower().startswith("operator_")


def xojo_type(type_name):
    """Double for double, MemoryBlock for memoryblock; other names as given."""
    return XOJO_TYPES.get(type_name.lower(), type_name)


class Page:
    def __init__(self, describe):
        self.describe = describe
        self.classes = [c for c in describe["classes"] if not hidden(c)]
        self.class_names = {c["name"] for c in self.classes}
        # The sections' own ids, so that no member's anchor takes one.
        self.anchors = set(SECTIONS) | self.class_names

    def type_link(self, type_name):
        """A type, linked to its section when it is one of the page's classes."""
        if not type_name:
            return ""
        if type_name in self.class_names:
            return '<a href="#%s"><code>%s</code></a>' % (esc(type_name), esc(type_name))
        return "<code>%s</code>" % esc(xojo_type(type_name))

    def anchor(self, owner, name):
        """A member's own id, Owner.Name; overloads after the first get -2, -3..."""
        base = "%s.%s" % (owner, name) if owner else name
        anchor, n = base, 1
        while anchor in self.anchors:
            n += 1
            anchor = "%s-%d" % (base, n)
        self.anchors.add(anchor)
        return anchor

    def name_with_parameters(self, method):
        """Name(a As T, ByRef b As U = 1): the call as a reader writes it."""
        parsed = method.get("parsed")
        if not parsed:
            return esc(method["declaration"])
        params = []
        for p in parsed["parameters"]:
            text = ("ByRef " if p["byRef"] else "") + esc(p["name"]) + " As " + self.type_link(p["type"])
            if p["default"] is not None:
                text += " = " + esc(p["default"])
            params.append(text)
        return esc(parsed["name"]) + ("(" + ", ".join(params) + ")" if params else "")


def member_name(method):
    return (method.get("parsed") or {}).get("name") or method["declaration"].split("(")[0].split(" ")[0]


def decl_code(declaration, shown, anchor):
    """The element the drift checks look for, one per listed declaration,
    carrying the member's anchor."""
    return '<code class="decl" data-decl="%s" id="%s">%s</code>' % (esc(declaration), esc(anchor), shown)


def sentence_for(words, key, where, used):
    if key not in words:
        raise Drift("%s registers %s, which has no sentence in help_text.py" % (where, key))
    used.add(key)
    return words[key]


def table(heads, rows):
    """A table without the columns that would be empty in every row."""
    kept = [i for i in range(len(heads)) if any(row[i] for row in rows)]
    heads = [heads[i] for i in kept]
    rows = [[row[i] for i in kept] for row in rows]
    out = ["<table>", "<tr>" + "".join("<th>%s</th>" % h for h in heads) + "</tr>"]
    out += ["<tr>" + "".join("<td>%s</td>" % cell for cell in row) + "</tr>" for row in rows]
    out.append("</table>")
    return "\n".join(out)


def yes(flag):
    return "Yes" if flag else ""


def compatibility(element, platforms):
    if console_safe(element):
        project_types = "Desktop, Console, Web"
    else:
        project_types = "Desktop"
    rows = [["Project types", project_types], ["Platforms", esc(", ".join(platforms))]]
    return "<h3>Compatibility</h3>\n" + table(["", ""], rows).replace("<tr><th></th><th></th></tr>\n", "")


def class_section(page, cls, words, platforms):
    name = cls["name"]
    where = "The class " + name
    members = words.get("members", {})
    operators = words.get("operators", {})
    used = set()
    index = []  # (name, anchor) of each member, in the order the tables show them

    def listed(declaration, member, shown):
        anchor = page.anchor(name, member)
        if not any(known == member for known, _ in index):
            index.append((member, anchor))
        return decl_code(declaration, shown, anchor)

    tables = []
    methods = [m for m in cls["methods"] if not hidden(m)]
    shared = [m for m in cls["sharedMethods"] if not hidden(m)]

    rows = []
    for m in (m for m in methods if is_constructor(m)):
        rows.append([listed(m["declaration"], member_name(m), page.name_with_parameters(m)),
                     sentence_for(members, m["declaration"], where, used)])
    if rows:
        tables.append("<h3>Constructors</h3>\n" + table(["Constructor", "Description"], rows))

    for heading, key in (("Properties", "properties"), ("Shared properties", "sharedProperties")):
        rows = []
        for p in (p for p in cls[key] if not hidden(p)):
            declaration = "%s as %s" % (p["name"], p["type"])
            rows.append([listed(declaration, p["name"], esc(p["name"])), page.type_link(p["type"]),
                         yes(p["readable"] and not p["writable"]), sentence_for(members, p["name"], where, used)])
        if rows:
            tables.append("<h3>%s</h3>\n" % heading + table(["Name", "Type", "Read-only", "Description"], rows))

    for heading, group in (("Methods", [m for m in methods if not is_constructor(m) and not is_operator(m)]),
                           ("Shared methods", shared)):
        rows = []
        for m in group:
            result = (m.get("parsed") or {}).get("resultType")
            rows.append([listed(m["declaration"], member_name(m), page.name_with_parameters(m)),
                         page.type_link(result), sentence_for(members, m["declaration"], where, used)])
        if rows:
            tables.append("<h3>%s</h3>\n" % heading + table(["Name", "Returns", "Description"], rows))

    # One row per expression, in the order help_text.py gives (the commonest
    # use first); the methods that serve the same expression share its row.
    by_expression = {}
    for m in (m for m in methods if is_operator(m)):
        if m["declaration"] not in operators:
            raise Drift("%s registers the operator %s, which has no entry in help_text.py" % (where, m["declaration"]))
        used.add(m["declaration"])
        by_expression.setdefault(operators[m["declaration"]][0], []).append(m)
    rows = []
    for expression in dict.fromkeys(e for e, _ in operators.values()):
        served = sorted(by_expression.get(expression, []), key=lambda m: list(operators).index(m["declaration"]))
        if served:
            rows.append(["<code>%s</code>" % esc(expression),
                         "<br>".join(listed(m["declaration"], member_name(m), page.name_with_parameters(m))
                                     for m in served),
                         " ".join(operators[m["declaration"]][1] for m in served)])
    if rows:
        tables.append("<h3>Operators</h3>\n" + table(["Expression", "Method", "Description"], rows))
        if words.get("operators_note"):
            tables.append("<p>%s</p>" % words["operators_note"])

    for kind in ("constants", "events"):
        items = [c for c in cls.get(kind, []) if not hidden(c)]
        if items:
            rows = [[listed(c["declaration"], member_name(c), esc(c["declaration"])),
                     sentence_for(members, c["declaration"], where, used)] for c in items]
            tables.append("<h3>%s</h3>\n" % kind.capitalize() + table(["Declaration", "Description"], rows))

    stray = (set(members) | set(operators)) - used
    if stray:
        raise Drift("help_text.py describes %s of %s, which the library does not register"
                    % (", ".join(sorted(stray)), name))

    out = ['<section id="%s">' % esc(name), "<h2>%s</h2>" % esc(name)]
    out.append('<p class="kind">Class%s</p>' % (" &middot; console-safe" if console_safe(cls) else ""))
    out.append("<h3>Description</h3>\n<p>%s</p>" % words["description"])
    if index:
        out.append('<p class="members">Members: %s</p>'
                   % ", ".join('<a href="#%s">%s</a>' % (esc(anchor), esc(member)) for member, anchor in index))
    out += tables
    if words.get("notes"):
        out.append("<h3>Notes</h3>\n<ul>\n" + "\n".join("<li>%s</li>" % n for n in words["notes"]) + "\n</ul>")
    out.append('<h3>Sample code</h3>\n<pre><code class="xojo">%s</code></pre>' % esc(words["example"]))
    out.append(compatibility(cls, platforms))
    others = sorted(page.class_names - {name})
    out.append("<h3>See also</h3>\n<p>" + ", ".join(page.type_link(o) for o in others) +
               ', <a href="#globals">global functions</a>, <a href="#conventions">conventions</a></p>')
    out.append("</section>")
    return "\n".join(out)


def globals_section(page, platforms):
    used = set()
    rows = []
    functions = []
    for module in page.describe["modules"]:
        if hidden(module):
            continue
        functions += [m for m in module["methods"] if not hidden(m)]
        for p in (p for p in module["properties"] if not hidden(p)):
            raise Drift("The module %s registers the visible property %s, which the page has no place for"
                        % (module["name"], p["name"]))
    functions += [m for m in page.describe["globalMethods"] if not hidden(m)]
    index = []
    for m in functions:
        result = (m.get("parsed") or {}).get("resultType")
        anchor = page.anchor("", member_name(m))
        index.append('<a href="#%s">%s</a>' % (esc(anchor), esc(member_name(m))))
        rows.append([decl_code(m["declaration"], page.name_with_parameters(m), anchor),
                     page.type_link(result), sentence_for(help_text.GLOBALS, m["declaration"], "The library", used)])
    stray = set(help_text.GLOBALS) - used
    if stray:
        raise Drift("help_text.py describes the global %s, which the library does not register"
                    % ", ".join(sorted(stray)))
    out = ['<section id="globals">', "<h2>Global functions</h2>", "<p>%s</p>" % help_text.GLOBALS_DESCRIPTION]
    if rows:
        out.append('<p class="members">Functions: %s</p>' % ", ".join(index))
        out.append(table(["Name", "Returns", "Description"], rows))
    out.append(compatibility({"flagNames": ["console-safe"] if all(console_safe(m) for m in functions) else []},
                             platforms))
    out.append("</section>")
    return "\n".join(out)


# Narrow windows (400 px) included: long declarations and class names break
# inside a cell and sample code wraps, rather than widening the page or
# hiding behind a scroll bar.
STYLE = """body { font-family: -apple-system, "Segoe UI", Helvetica, Arial, sans-serif; line-height: 1.45; max-width: 60em; margin: 1.5em auto; padding: 0 1em; color: #222; overflow-wrap: anywhere; }
h1, h2, h3 { line-height: 1.2; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: 0.2em; margin-top: 2em; }
h3 { font-size: 1em; margin: 1.2em 0 0.3em; }
code, pre { font-family: Menlo, Consolas, "DejaVu Sans Mono", monospace; font-size: 0.92em; }
pre { background: #f5f5f5; border: 1px solid #e0e0e0; padding: 0.7em 0.9em; white-space: pre-wrap; }
table { border-collapse: collapse; margin: 0.3em 0 0.8em; width: 100%; }
th, td { border: 1px solid #ddd; padding: 0.25em 0.5em; text-align: left; vertical-align: top; overflow-wrap: anywhere; }
th { background: #f0f0f0; }
.kind { color: #666; margin-top: -0.5em; }
footer { margin-top: 3em; border-top: 1px solid #ccc; color: #666; font-size: 0.9em; }"""


def render(describe, version, platforms):
    if describe.get("schema") != SCHEMA:
        raise Drift("plughost describe --json gives schema %r; this script reads schema %d"
                    % (describe.get("schema"), SCHEMA))
    page = Page(describe)
    sections = []
    for cls in page.classes:
        if cls["name"] not in help_text.CLASSES:
            raise Drift("The library registers %s, which needs a description, sentences and an example "
                        "in help_text.py" % cls["name"])
        sections.append(class_section(page, cls, help_text.CLASSES[cls["name"]], platforms))
    stray = set(help_text.CLASSES) - page.class_names
    if stray:
        raise Drift("help_text.py describes %s, which the library does not register" % ", ".join(sorted(stray)))

    title = "%s %s" % (help_text.TITLE, version)
    contents = ['<li><a href="#conventions">Conventions</a></li>']
    contents += ['<li><a href="#%s">%s</a></li>' % (esc(c["name"]), esc(c["name"])) for c in page.classes]
    contents += ['<li><a href="#globals">Global functions</a></li>', '<li><a href="#compatibility">Compatibility</a></li>',
                 '<li><a href="#license">Licence</a></li>']
    platform_rows = [[esc(p)] for p in platforms]
    parts = [
        "<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
        '<meta name="viewport" content="width=device-width, initial-scale=1">',
        "<title>%s</title>" % esc(title), "<style>\n%s\n</style>" % STYLE, "</head>", "<body>",
        "<h1>%s</h1>" % esc(title), "<p>%s</p>" % help_text.INTRODUCTION,
        '<nav id="contents">\n<h2>Contents</h2>\n<ul>\n%s\n</ul>\n</nav>' % "\n".join(contents),
        '<section id="conventions">\n<h2>Conventions</h2>\n%s\n</section>'
        % "\n".join("<p>%s</p>" % c for c in help_text.CONVENTIONS),
    ]
    parts += sections
    parts.append(globals_section(page, platforms))
    parts.append('<section id="compatibility">\n<h2>Compatibility</h2>\n'
                 "<p>Every class and function is console-safe unless its own Compatibility block says "
                 "otherwise, so it can be used in Desktop, Console and Web projects.</p>\n"
                 '<h3>Platforms in this package</h3>\n%s\n<p>%s</p>\n<h3 id="host-versions">Host versions</h3>\n'
                 '<p class="supported">%s</p>\n<p>%s</p>\n</section>'
                 % (table(["Platform"], platform_rows), help_text.PLATFORM_NEEDS, esc(help_text.SUPPORTED_HOSTS),
                    help_text.HOST_VERSIONS))
    with open(LICENSE_FILE, encoding="utf-8") as f:
        license_text = f.read().strip()
    parts.append('<section id="license">\n<h2>Licence</h2>\n<p>%s</p>\n<pre class="license">%s</pre>\n</section>'
                 % (help_text.LICENSE, esc(license_text)))
    parts.append("<footer>\n<p>%s &middot; SPDX-License-Identifier: %s</p>\n</footer>" % (esc(title), SPDX))
    parts += ["</body>", "</html>", ""]
    return "\n".join(parts)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--describe", required=True, help="what plughost describe --json printed")
    parser.add_argument("--version", required=True)
    parser.add_argument("--platform", action="append", default=[], required=True,
                        help="a platform folder the package holds (repeatable, in package order)")
    parser.add_argument("--output", required=True)
    args = parser.parse_args(argv)
    with open(args.describe, encoding="utf-8") as f:
        describe = json.load(f)
    try:
        text = render(describe, args.version, args.platform)
    except Drift as drift:
        print("help_page.py: %s" % drift, file=sys.stderr)
        return 1
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
