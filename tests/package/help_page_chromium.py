#!/usr/bin/env python3
"""Renders the packaged help page in headless Chromium, 400 px wide, and
checks, in the rendered page, that every visible declaration the packaged
library registers is shown in its class's section (the global functions in
theirs), that the page shows no declaration beyond those, that every in-page
link leads to an element that is there, and that at that width nothing
reaches past the window's edge or is clipped inside its box.

    help_page_chromium.py PACKAGE PLUGHOST [CHROMIUM]

With QUARVELIND_HELP_SCREENSHOT=FILE.png in the environment it also saves a
screenshot of the narrow page there, to look at. Exits 77 (skipped) and says
why when Chromium is not installed.
"""

import html
import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile

SKIPPED = 77
HELP = "Quarvelind/IDE Resources/Help/index.html"
BUILD_RESOURCES = "Quarvelind/Build Resources/"
# A cross build's plughost runs through its emulator.
RUNNER = shlex.split(os.environ.get("QUARVELIND_TARGET_RUNNER", ""))

# Headless Chromium keeps its window at least 500 px wide, so the page is
# laid out in a frame of this width.
NARROW = 400

# Runs in the page once it is parsed; leaves its findings as JSON in
# <pre id="check-result">.
CHECK = """
<script>
(function () {
  const expected = %s;
  const found = {missing: [], invisible: [], extra: [], badLinks: [], links: 0, declarations: 0};
  const wanted = new Set(expected.map(e => e.section + "\\u0000" + e.declaration));
  for (const e of expected) {
    const section = document.getElementById(e.section);
    const element = section && [...section.querySelectorAll("code.decl")].find(c => c.dataset.decl === e.declaration);
    if (!element) { found.missing.push(e.section + ": " + e.declaration); continue; }
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.height === 0 || getComputedStyle(element).visibility !== "visible")
      found.invisible.push(e.declaration);
  }
  for (const element of document.querySelectorAll("code.decl")) {
    found.declarations++;
    const section = element.closest("section");
    if (!section || !wanted.has(section.id + "\\u0000" + element.dataset.decl))
      found.extra.push((section ? section.id : "(no section)") + ": " + element.dataset.decl);
  }
  for (const link of document.querySelectorAll("a[href]")) {
    found.links++;
    const href = link.getAttribute("href");
    if (!href.startsWith("#") || !document.getElementById(decodeURIComponent(href.slice(1))))
      found.badLinks.push(href);
  }
  const out = document.createElement("pre");
  out.id = "check-result";
  out.textContent = JSON.stringify(found);
  document.body.appendChild(out);
})();
</script>
"""

# The page in a frame NARROW px wide; once everything has loaded, the
# page's own findings and what reaches past the frame's edge or overflows
# its box are copied into <pre id="check-result"> here, which --dump-dom
# prints.
FRAME = """<!DOCTYPE html>
<html><head><meta charset="utf-8"></head>
<body style="margin: 0">
<iframe id="page" src="checked.html" style="width: %dpx; height: 2000px; border: 0"></iframe>
<script>
window.addEventListener("load", function () {
  const frame = document.getElementById("page");
  const w = frame.contentWindow, d = frame.contentDocument;
  const result = d && d.getElementById("check-result");
  const found = result ? JSON.parse(result.textContent) : {unrendered: true};
  found.width = w.innerWidth;
  found.clipped = [];
  const name = e => e.tagName.toLowerCase() + (e.id ? "#" + e.id : "") +
                    (e.dataset && e.dataset.decl ? " " + e.dataset.decl : "") + ": " + e.textContent.slice(0, 60);
  if (d.documentElement.scrollWidth > w.innerWidth)
    found.clipped.push("the page is " + d.documentElement.scrollWidth + " px wide");
  for (const e of d.body.querySelectorAll("*")) {
    if (e.closest("#check-result")) continue;
    const box = e.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;
    if (box.left < -0.5 || box.right > w.innerWidth + 0.5)
      found.clipped.push(name(e) + " spans " + Math.round(box.left) + "-" + Math.round(box.right) + " px");
    else if (e.clientWidth > 0 && e.scrollWidth > e.clientWidth + 1)
      found.clipped.push(name(e) + " holds " + e.scrollWidth + " px in " + e.clientWidth);
  }
  const out = document.createElement("pre");
  out.id = "check-result";
  out.textContent = JSON.stringify(found);
  document.body.appendChild(out);
});
</script>
</body></html>
""" % NARROW


def visible(element):
    return "Hidden" not in (element.get("attributes") or {})


def expected_declarations(describe):
    """(section id, declaration) for everything the page must show."""
    out = []
    for cls in filter(visible, describe["classes"]):
        for key in ("methods", "sharedMethods", "constants", "events"):
            out += [(cls["name"], m["declaration"]) for m in cls[key] if visible(m)]
        for key in ("properties", "sharedProperties"):
            out += [(cls["name"], "%s as %s" % (p["name"], p["type"])) for p in cls[key] if visible(p)]
    for module in filter(visible, describe["modules"]):
        out += [("globals", m["declaration"]) for m in module["methods"] if visible(m)]
    out += [("globals", m["declaration"]) for m in describe["globalMethods"] if visible(m)]
    return out


def chromium_command(chromium, profile, url, output):
    """output is --dump-dom, or --screenshot=FILE."""
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--allow-file-access-from-files", "--window-size=%d,2000" % (NARROW + 100),
               "--user-data-dir=" + profile, output, url]
    # Chromium's sandbox refuses to start as root; everyone else keeps it.
    if os.geteuid() == 0:
        command.insert(1, "--no-sandbox")
    return command


def main(argv):
    package, plughost = argv[0], argv[1]
    chromium = argv[2] if len(argv) > 2 else "/usr/bin/chromium"
    if not (os.path.isfile(chromium) and os.access(chromium, os.X_OK)):
        print("skipped: no Chromium at %s (Debian's chromium package; .ci/run installs it)" % chromium)
        return SKIPPED

    with tempfile.TemporaryDirectory(prefix="help_page_chromium.") as work:
        with zipfile.ZipFile(package) as archive:
            archive.extractall(work)
            libraries = [n for n in archive.namelist() if n.startswith(BUILD_RESOURCES) and not n.endswith("/")]
        if not libraries:
            print("the package holds no library under %s" % BUILD_RESOURCES)
            return 1
        library = os.path.join(work, libraries[0])
        describe = json.loads(subprocess.run(RUNNER + [plughost, "describe", "--json", library], check=True,
                                             capture_output=True, text=True).stdout)
        expected = [{"section": s, "declaration": d} for s, d in expected_declarations(describe)]
        if not expected:
            print("plughost reports no declarations for %s" % library)
            return 1

        page_path = os.path.join(work, HELP)
        with open(page_path, encoding="utf-8") as f:
            page = f.read()
        script = CHECK % json.dumps(expected).replace("</", "<\\/")
        if "</body>" not in page:
            print("the help page has no </body>")
            return 1
        checked = os.path.join(work, "checked.html")
        with open(checked, "w", encoding="utf-8") as f:
            f.write(page.replace("</body>", script + "</body>", 1))
        frame = os.path.join(work, "narrow.html")
        with open(frame, "w", encoding="utf-8") as f:
            f.write(FRAME)

        profile = os.path.join(work, "profile")
        os.mkdir(profile)
        screenshot = os.environ.get("QUARVELIND_HELP_SCREENSHOT")
        if screenshot:
            subprocess.run(chromium_command(chromium, profile, "file://" + frame,
                                            "--screenshot=" + os.path.abspath(screenshot)),
                           capture_output=True, timeout=120, check=True)
        run = subprocess.run(chromium_command(chromium, profile, "file://" + frame, "--dump-dom"),
                             capture_output=True, text=True, timeout=120)
        dom = run.stdout
        start = dom.find('<pre id="check-result">')
        if run.returncode != 0 or start == -1:
            print("Chromium did not render the page (exit %d):\n%s" % (run.returncode, run.stderr[-3000:]))
            return 1
        start += len('<pre id="check-result">')
        found = json.loads(html.unescape(dom[start:dom.find("</pre>", start)]))

    if found.get("unrendered"):
        print("the page did not render in its %d px frame" % NARROW)
        return 1
    failures = []
    if found["width"] != NARROW:
        failures.append("the page was laid out %d px wide, not %d" % (found["width"], NARROW))
    # An element too wide shows again in each of its ancestors; the first few say where.
    if len(found["clipped"]) > 12:
        found["clipped"][12:] = ["... and %d more" % (len(found["clipped"]) - 12)]
    for key, what in (("clipped", "at %d px wide" % NARROW),
                      ("missing", "registered but not shown in its section"),
                      ("invisible", "shown with no size on the rendered page"),
                      ("extra", "shown but not registered (or in the wrong section)"),
                      ("badLinks", "links to nothing on the page")):
        for item in found[key]:
            failures.append("%s: %s" % (what, item))
    if found["links"] == 0:
        failures.append("the page has no links at all")
    if failures:
        print("\n".join(failures))
        return 1
    print("help page in Chromium, %d px wide: %d declarations and %d links resolve, nothing clipped"
          % (NARROW, found["declarations"], found["links"]))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
