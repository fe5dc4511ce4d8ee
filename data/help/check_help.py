#!/usr/bin/env python3
"""Check the help outline and the help pages.

Checks data/help/Hilfegliederung.tsv (format rules of data/README.md) and the
HTML pages below data/DEU/Kelo-Hilfe:
- UTF-8, header line, every line has the header's number of fields,
  no raw tab or carriage return inside a field, only the escapes \\n \\t \\\\;
- keys are unique integers, a parent exists and has a smaller key,
  roots have an empty ParentID, every row has a URL and a Text;
- every URL names an existing file (URL = path below Kelo-Hilfe, starting
  with a backslash);
- every page is UTF-8, declares charset utf-8, has no scripts, closes its
  elements properly (p and li may stay open), and every
  relative link (href/src) resolves to an existing file (anchors included);
- every page in the folder is named by some URL (warning only);
- the help context numbers the windows use are all present.

Usage: python3 data/help/check_help.py   (from the repository root or anywhere)
Exit code 0 when everything is fine, 1 otherwise.
"""
import os
import re
import sys
from html.parser import HTMLParser

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.dirname(HERE)
TSV = os.path.join(HERE, "Hilfegliederung.tsv")
PAGES = os.path.join(DATA, "DEU", "Kelo-Hilfe")
COLUMNS = ["HilfegliederungsID", "ParentID", "URL", "Text"]
# help context numbers used by the program's windows
CONTEXTS = [127, 139, 231, 232, 233, 234, 236, 237, 239, 240, 241, 265, 266,
            267, 268, 288, 305, 318, 319, 320]

errors = []
warnings = []


def err(msg):
    errors.append(msg)


def unescape(field, where):
    out = []
    i = 0
    while i < len(field):
        c = field[i]
        if c == "\\":
            if i + 1 >= len(field):
                err(f"{where}: lone backslash at the end of a field")
                break
            n = field[i + 1]
            if n == "n":
                out.append("\n")
            elif n == "t":
                out.append("\t")
            elif n == "\\":
                out.append("\\")
            else:
                err(f"{where}: unknown escape \\{n}")
            i += 2
            continue
        if c in "\r":
            err(f"{where}: raw carriage return inside a field")
        out.append(c)
        i += 1
    return "".join(out)


def read_outline():
    rows = []
    try:
        with open(TSV, encoding="utf-8", newline="") as f:
            text = f.read()
    except UnicodeDecodeError as e:
        err(f"Hilfegliederung.tsv: not UTF-8 ({e})")
        return rows
    if text.startswith("\ufeff"):
        err("Hilfegliederung.tsv: byte order mark not allowed")
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    header = None
    for no, line in enumerate(lines, 1):
        if line.startswith("#"):
            continue
        fields = line.split("\t")
        if header is None:
            header = fields
            if header != COLUMNS:
                err(f"line {no}: header must be {COLUMNS}, is {header}")
            continue
        if len(fields) != len(header):
            err(f"line {no}: {len(fields)} fields, header has {len(header)}")
            continue
        rows.append((no, [unescape(x, f"line {no}") for x in fields]))
    return rows


# elements whose end tag must be written (p and li may be left open, as HTML 4 allows)
BALANCED = {"html", "head", "title", "style", "body", "table", "tr", "td", "th", "ul", "ol",
            "h1", "h2", "h3", "h4", "b", "i", "a", "span", "small", "pre", "blockquote"}
OPTIONAL_END = {"p", "li"}


class LinkParser(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.anchors = set()
        self.scripts = 0
        self.charset = False
        self.stack = []
        self.nesting = []

    def handle_endtag(self, tag):
        if tag not in BALANCED and tag not in OPTIONAL_END:
            return
        if tag not in self.stack:
            self.nesting.append(f"stray </{tag}> at line {self.getpos()[0]}")
            return
        while self.stack[-1] != tag:
            open_tag = self.stack.pop()
            if open_tag not in OPTIONAL_END:
                self.nesting.append(f"<{open_tag}> not closed before </{tag}> "
                                    f"at line {self.getpos()[0]}")
        self.stack.pop()

    def handle_starttag(self, tag, attrs):
        if tag in OPTIONAL_END and self.stack and self.stack[-1] == tag:
            self.stack.pop()
        if tag in BALANCED or tag in OPTIONAL_END:
            self.stack.append(tag)
        a = dict(attrs)
        if tag == "script":
            self.scripts += 1
        for k, v in attrs:
            if k.lower().startswith("on"):
                self.scripts += 1
        if tag == "meta":
            c = (a.get("content") or "").lower().replace(" ", "")
            if "charset=utf-8" in c or (a.get("charset") or "").lower() == "utf-8":
                self.charset = True
        if tag == "a" and a.get("name"):
            self.anchors.add(a["name"])
        if a.get("id"):
            self.anchors.add(a["id"])
        for k in ("href", "src"):
            if a.get(k):
                self.links.append(a[k])


def check_page(path, parsed):
    rel = os.path.relpath(path, PAGES)
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except UnicodeDecodeError as e:
        err(f"{rel}: not UTF-8 ({e})")
        return
    p = LinkParser()
    p.feed(text)
    parsed[os.path.normcase(os.path.abspath(path))] = p
    if not p.charset:
        err(f"{rel}: no meta charset utf-8")
    if p.scripts:
        err(f"{rel}: scripts or event handlers are not allowed")
    for n in p.nesting:
        err(f"{rel}: {n}")
    for t in p.stack:
        if t not in OPTIONAL_END:
            err(f"{rel}: <{t}> never closed")
    if "<!DOCTYPE" not in text[:200].upper():
        warnings.append(f"{rel}: no DOCTYPE")


def main():
    rows = read_outline()
    keys = {}
    for no, (key, parent, url, text) in rows:
        if not re.fullmatch(r"[1-9][0-9]*", key):
            err(f"line {no}: key {key!r} is not a positive integer")
            continue
        k = int(key)
        if k in keys:
            err(f"line {no}: key {k} repeated (line {keys[k][0]})")
            continue
        keys[k] = (no, parent, url, text)
    for k, (no, parent, url, text) in keys.items():
        if parent != "":
            if not re.fullmatch(r"[1-9][0-9]*", parent):
                err(f"line {no}: ParentID {parent!r} is not an integer")
            else:
                pk = int(parent)
                if pk not in keys:
                    err(f"line {no}: parent {pk} of {k} does not exist")
                elif pk >= k:
                    err(f"line {no}: parent {pk} is not smaller than key {k}")
        if not text.strip():
            err(f"line {no}: empty Text")
        if not url.startswith("\\"):
            err(f"line {no}: URL {url!r} must begin with a backslash")
        target = os.path.join(PAGES, *[x for x in url.split("\\") if x])
        if not os.path.isfile(target):
            err(f"line {no}: URL {url!r} names no file")
    for c in CONTEXTS:
        if c not in keys:
            err(f"help context {c} has no page")

    parsed = {}
    pages = []
    for base, _dirs, files in os.walk(PAGES):
        for name in files:
            if name.lower().endswith((".html", ".htm")):
                pages.append(os.path.join(base, name))
    for path in sorted(pages):
        check_page(path, parsed)
    urls = {os.path.normcase(os.path.abspath(os.path.join(
        PAGES, *[x for x in u.split("\\") if x]))) for (_n, _p, u, _t) in keys.values()}
    for path in sorted(pages):
        if os.path.normcase(os.path.abspath(path)) not in urls:
            warnings.append(f"{os.path.relpath(path, PAGES)}: not in the outline")
    for path, p in sorted(parsed.items()):
        rel = os.path.relpath(path, PAGES)
        for link in p.links:
            if re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", link):
                if not link.lower().startswith(("http:", "https:", "mailto:")):
                    err(f"{rel}: link {link!r} uses an unexpected scheme")
                continue
            target, _, anchor = link.partition("#")
            if "\\" in target:
                err(f"{rel}: link {link!r} uses a backslash")
            tpath = os.path.normpath(os.path.join(os.path.dirname(path), target)) if target else path
            if not os.path.isfile(tpath):
                err(f"{rel}: link {link!r} names no file")
                continue
            if anchor:
                tp = parsed.get(os.path.normcase(os.path.abspath(tpath)))
                if tp is not None and anchor not in tp.anchors:
                    err(f"{rel}: anchor {anchor!r} of {link!r} not found")
    for w in warnings:
        print("warning:", w)
    for e in errors:
        print("error:", e)
    print(f"{len(keys)} outline rows, {len(pages)} pages, "
          f"{len(errors)} errors, {len(warnings)} warnings")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
