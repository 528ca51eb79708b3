#!/usr/bin/env python3
"""help_page.py against what the library registers: the page it writes, and
the drift it refuses (a member without a sentence, a sentence without a
member, a class without words, an operator outside the Operators table, a
describe layout it does not know).

    help_page_test.py PLUGHOST LIBRARY
"""

import copy
import html.parser
import json
import os
import shlex
import subprocess
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "package"))
import help_page  # noqa: E402

PLUGHOST = LIBRARY = None
# A cross build's plughost runs through its emulator.
RUNNER = shlex.split(os.environ.get("QUARVELIND_TARGET_RUNNER", ""))


class Elements(html.parser.HTMLParser):
    """The ids, in-page links and table cells of a page."""

    def __init__(self, page):
        super().__init__()
        self.ids, self.links, self.tables = [], [], []
        self.cell = None
        self.feed(page)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.append(attrs["id"])
        if tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])
        if tag == "table":
            self.tables.append([])
        elif tag == "tr":
            self.tables[-1].append([])
        elif tag in ("td", "th"):
            self.cell = []

    def handle_endtag(self, tag):
        if tag in ("td", "th"):
            self.tables[-1][-1].append("".join(self.cell).strip())
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def visible_members(describe):
    """(declaration, name) of every member the page lists."""
    out = []
    for owner in describe["classes"] + describe["modules"]:
        for key in ("methods", "sharedMethods", "constants", "events", "properties", "sharedProperties"):
            for m in owner.get(key, []):
                if "Hidden" not in (m.get("attributes") or {}):
                    out.append(m.get("declaration") or "%s as %s" % (m["name"], m["type"]))
    return out + [m["declaration"] for m in describe["globalMethods"]]


def describe():
    return json.loads(subprocess.run(RUNNER + [PLUGHOST, "describe", "--json", LIBRARY], check=True,
                                     capture_output=True, text=True).stdout)


class HelpPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.describe = describe()

    def render(self, data=None, platforms=("Linux x86-64",)):
        return help_page.render(data or self.describe, "9.9.9", list(platforms))

    def drift(self, data, *words):
        with self.assertRaises(help_page.Drift) as caught:
            self.render(data)
        for word in words:
            self.assertIn(word, str(caught.exception))

    def test_lays_out_each_class_as_the_reference_does(self):
        page = self.render(platforms=("Linux x86-64", "Mac arm64"))
        for cls in self.describe["classes"]:
            section = page[page.index('<section id="%s">' % cls["name"]):]
            section = section[:section.index("</section>")]
            headings = [h for h in ("Description", "Constructors", "Properties", "Methods", "Shared methods",
                                    "Sample code", "Compatibility") if "<h3>%s</h3>" % h in section]
            self.assertEqual(headings, ["Description", "Constructors", "Properties", "Methods", "Shared methods",
                                        "Sample code", "Compatibility"], cls["name"])
            self.assertIn("<td>Desktop, Console, Web</td>", section)
            self.assertIn("<td>Linux x86-64, Mac arm64</td>", section)
        self.assertIn("<td>Mac arm64</td>", page[page.index('<section id="compatibility">'):])
        self.assertIn("SPDX-License-Identifier: MIT", page[page.index("<footer>"):])
        self.assertIn("<title>Quarvelind 9.9.9</title>", page)

    def test_operators_have_their_own_table(self):
        page = self.render()
        section = page[page.index('<section id="CGAffineTransformVOK">'):]
        section = section[:section.index("</section>")]
        operators = section.index("<h3>Operators</h3>")
        for name in ("Operator_Multiply(", "Operator_MultiplyRight(", "Operator_Convert"):
            self.assertGreater(section.index('data-decl="%s' % name), operators, name)
        self.assertIn("<code>t1 * t2</code>", section)
        self.assertIn("<code>Var s As String = t</code>", section)

    def test_each_member_has_its_own_anchor_and_every_link_a_target(self):
        page = self.render()
        elements = Elements(page)
        self.assertEqual(len(elements.ids), len(set(elements.ids)), "an id is given twice")
        for declaration in visible_members(self.describe):
            shown = '<code class="decl" data-decl="%s" id="' % help_page.esc(declaration)
            self.assertIn(shown, page, declaration)
        anchors = set(elements.ids)
        for link in elements.links:
            self.assertTrue(link.startswith("#") and link[1:] in anchors, link)
        # Each class's member list links into its own section.
        for cls in self.describe["classes"]:
            for link in (l for l in elements.links if l.startswith("#%s." % cls["name"])):
                section = page[page.index('<section id="%s">' % cls["name"]):]
                self.assertIn('id="%s"' % link[1:], section[:section.index("</section>")])
        self.assertIn('<a href="#CGRectVOK.Divide">Divide</a>', page)
        self.assertIn('id="CGPointVOK.Constructor-2"', page)

    def test_types_are_written_as_xojo_writes_them(self):
        page = self.render()
        self.assertIn("x As <code>Double</code>", page)
        for type_name in ("Double", "Boolean", "String", "Ptr", "MemoryBlock"):
            self.assertIn("<code>%s</code>" % type_name, page)
        for lower in ("double", "boolean", "integer", "string", "ptr", "memoryblock"):
            self.assertNotIn("<code>%s</code>" % lower, page)
            self.assertNotIn(" As %s" % lower, page)
        self.assertEqual(help_page.xojo_type("uint8"), "UInt8")
        self.assertEqual(help_page.xojo_type("CGRectVOK"), "CGRectVOK")

    def test_no_column_is_empty_in_every_row(self):
        for rows in Elements(self.render()).tables:
            for column in range(len(rows[0])):
                self.assertTrue(any(row[column] for row in rows[1:]), rows[0])
        self.assertNotIn("<th>Shared</th>", self.render())

    def test_each_operator_is_listed_once(self):
        page = self.render()
        section = page[page.index('<section id="CGAffineTransformVOK">'):]
        operators = section[section.index("<h3>Operators</h3>"):]
        operators = operators[:operators.index("</table>")]
        expressions = [row[0] for row in Elements(operators + "</table>").tables[0][1:]]
        self.assertEqual(len(expressions), len(set(expressions)), expressions)
        self.assertEqual(expressions.count("t1 * t2"), 1)

    def test_reads_on_a_narrow_screen_and_states_the_host_versions_once(self):
        page = self.render()
        self.assertIn('<meta name="viewport" content="width=device-width, initial-scale=1">', page)
        self.assertEqual(page.count(help_page.esc(help_page.help_text.SUPPORTED_HOSTS)), 1)
        self.assertNotIn("and later (", page)

    def test_types_link_to_their_class(self):
        page = self.render()
        self.assertIn('<a href="#CGAffineTransformVOK"><code>CGAffineTransformVOK</code></a>', page)
        self.assertIn("ByRef slice As <a href=\"#CGRectVOK\">", page)

    def test_hidden_members_are_left_out(self):
        page = self.render()
        self.assertNotIn("Debugging", page)

    def test_a_member_without_a_sentence_stops_it(self):
        data = copy.deepcopy(self.describe)
        point = next(c for c in data["classes"] if c["name"] == "CGPointVOK")
        point["methods"].append(dict(point["methods"][0], declaration="Flip as CGPointVOK",
                                     parsed={"name": "Flip", "parameters": [], "resultType": "CGPointVOK"}))
        self.drift(data, "CGPointVOK", "Flip as CGPointVOK", "no sentence")

    def test_a_sentence_without_a_member_stops_it(self):
        data = copy.deepcopy(self.describe)
        rect = next(c for c in data["classes"] if c["name"] == "CGRectVOK")
        rect["methods"] = [m for m in rect["methods"] if m["declaration"] != "Integral as CGRectVOK"]
        self.drift(data, "Integral as CGRectVOK", "does not register")

    def test_a_property_hidden_by_the_library_leaves_a_stray_sentence(self):
        data = copy.deepcopy(self.describe)
        size = next(c for c in data["classes"] if c["name"] == "CGSizeVOK")
        size["properties"][0]["attributes"] = {"Hidden": ""}
        self.drift(data, "Width", "CGSizeVOK")

    def test_a_class_without_words_and_words_without_a_class(self):
        data = copy.deepcopy(self.describe)
        data["classes"].append(dict(data["classes"][0], name="CGVectorVOK"))
        self.drift(data, "CGVectorVOK", "needs a description")
        data = copy.deepcopy(self.describe)
        data["classes"] = [c for c in data["classes"] if c["name"] != "CGSizeVOK"]
        self.drift(data, "CGSizeVOK", "does not register")

    def test_an_operator_without_its_expression(self):
        data = copy.deepcopy(self.describe)
        transform = next(c for c in data["classes"] if c["name"] == "CGAffineTransformVOK")
        transform["methods"].append(dict(transform["methods"][0], declaration="Operator_Add(o as CGAffineTransformVOK)",
                                         parsed={"name": "Operator_Add", "parameters": [], "resultType": None}))
        self.drift(data, "operator", "Operator_Add")

    def test_a_global_function_without_a_sentence(self):
        data = copy.deepcopy(self.describe)
        data["globalMethods"].append({"declaration": "CGMakeVectorVOK(dx as double) as CGPointVOK",
                                      "flags": 4, "flagNames": ["console-safe"], "parsed": None,
                                      "attributes": {}})
        self.drift(data, "CGMakeVectorVOK")

    def test_an_unknown_describe_layout(self):
        data = copy.deepcopy(self.describe)
        data["schema"] = 99
        self.drift(data, "schema 99")


if __name__ == "__main__":
    PLUGHOST, LIBRARY = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=1)
