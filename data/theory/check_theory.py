#!/usr/bin/env python3
"""Checks the TCM theory outline and its pages.

Run from anywhere:  python3 data/theory/check_theory.py
- TCMTheoriegliederung.tsv: field count, unique keys, parents exist with smaller keys,
  no raw tab/newline inside a field, every URL names an existing page.
- every page: UTF-8 with charset meta, internal links and images resolve,
  tcm: links name an existing selectable term (link text = term text),
  punkt: links name an existing point code.
"""
import os, re, sys, urllib.parse
from html.parser import HTMLParser

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.dirname(here)
root = os.path.join(data, 'DEU', 'TCM-Theorie')
errors = []

def tsv_rows(path):
    with open(path, encoding='utf-8', newline='') as f:
        raw = f.read()
    if '\r' in raw:
        errors.append('%s: carriage return found' % path)
    lines = [l for l in raw.split('\n') if l and not l.startswith('#')]
    return [l.split('\t') for l in lines]

terms = set()
for r in tsv_rows(os.path.join(data, 'tcm', 'TCMBegriffsgliederung.tsv'))[1:]:
    if r[2] == '1':
        terms.add(r[4])
codes = set()
for r in tsv_rows(os.path.join(data, 'points', 'Akupunkturpunkte.tsv'))[1:]:
    if r[6]:
        codes.add(r[6])

# outline
rows = tsv_rows(os.path.join(here, 'TCMTheoriegliederung.tsv'))
head = rows[0]
if head != ['TCMTheoriegliederungsID', 'ParentID', 'URL', 'Text']:
    errors.append('outline: unexpected header %r' % head)
keys = {}
pages = set()
for n, r in enumerate(rows[1:], 2):
    if len(r) != len(head):
        errors.append('outline row %d: %d fields' % (n, len(r)))
        continue
    k, p, url, text = r
    if not k.isdigit():
        errors.append('outline row %d: bad key %r' % (n, k)); continue
    k = int(k)
    if k in keys:
        errors.append('outline: duplicate key %d' % k)
    if p:
        if not p.isdigit() or int(p) not in keys:
            errors.append('outline: key %d has unknown or later parent %r' % (k, p))
        elif int(p) >= k:
            errors.append('outline: key %d has parent with larger key' % k)
    keys[k] = r
    if not text.strip():
        errors.append('outline: key %d without text' % k)
    if '\\t' in text or '\\n' in text:
        errors.append('outline: key %d has escaped tab/newline in caption' % k)
    if not url.startswith('\\'):
        errors.append('outline: key %d URL does not begin with a backslash' % k)
    rel = url.lstrip('\\').replace('\\', '/')
    f = os.path.join(root, rel)
    if not os.path.isfile(f):
        errors.append('outline: key %d URL %s names no file' % (k, url))
    pages.add(os.path.normpath(f))

class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []; self.imgs = []; self.cur = None; self.meta = False
        self.anchors = set(); self.title = False
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for k in ('name', 'id'):
            if a.get(k) and (tag == 'a' or k == 'id'):
                self.anchors.add(a[k])
        if tag == 'title':
            self.title = True
        if tag == 'a' and 'href' in a:
            self.cur = [a['href'], '']
        elif tag == 'img':
            self.imgs.append(a)
        elif tag == 'meta' and 'utf-8' in (a.get('content') or '').lower():
            self.meta = True
        elif tag == 'script':
            errors.append('%s: script found' % self.name)
    def handle_data(self, d):
        if self.cur is not None:
            self.cur[1] += d
    def handle_endtag(self, tag):
        if tag == 'a' and self.cur is not None:
            self.links.append(tuple(self.cur)); self.cur = None

html_files = []
for d, _, fs in os.walk(root):
    for fn in fs:
        if fn.endswith('.html'):
            html_files.append(os.path.normpath(os.path.join(d, fn)))
used = set()
counts = {'tcm': 0, 'punkt': 0, 'page': 0, 'img': 0}
for f in sorted(html_files):
    name = os.path.relpath(f, root)
    if f not in pages:
        errors.append('%s: page not in the outline' % name)
    try:
        s = open(f, encoding='utf-8').read()
    except UnicodeDecodeError:
        errors.append('%s: not UTF-8' % name); continue
    if '{{' in s or s.startswith('@@'):
        errors.append('%s: unexpanded shorthand' % name)
    p = Page(); p.name = name; p.feed(s)
    if not p.meta:
        errors.append('%s: charset meta missing' % name)
    if not p.title:
        errors.append('%s: title missing' % name)
    for href, text in p.links:
        if href.startswith('tcm:'):
            t = urllib.parse.unquote(href[4:])
            counts['tcm'] += 1
            if t not in terms:
                errors.append('%s: unknown term %r' % (name, t))
            elif text.strip() != t:
                errors.append('%s: link text %r differs from term %r' % (name, text, t))
        elif href.startswith('punkt:'):
            c = urllib.parse.unquote(href[6:])
            counts['punkt'] += 1
            if c not in codes:
                errors.append('%s: unknown point %r' % (name, c))
        elif href.startswith('#'):
            if href[1:] not in p.anchors:
                errors.append('%s: missing anchor %s' % (name, href))
        elif re.match(r'^[a-z]+:', href):
            errors.append('%s: external link %s' % (name, href))
        else:
            counts['page'] += 1
            target = os.path.normpath(os.path.join(os.path.dirname(f), href.split('#')[0]))
            if '\\' in href:
                errors.append('%s: backslash in link %s' % (name, href))
            if not os.path.isfile(target):
                errors.append('%s: broken link %s' % (name, href))
    for a in p.imgs:
        counts['img'] += 1
        src = a.get('src', '')
        used.add(os.path.normpath(os.path.join(os.path.dirname(f), src)))
        if not os.path.isfile(os.path.normpath(os.path.join(os.path.dirname(f), src))):
            errors.append('%s: missing image %s' % (name, src))
        if not a.get('width') or not a.get('height'):
            errors.append('%s: image %s without width/height' % (name, src))

for d, _, fs in os.walk(root):
    for fn in fs:
        f = os.path.normpath(os.path.join(d, fn))
        if not fn.endswith('.html') and f not in used:
            errors.append('%s: file not used by any page' % os.path.relpath(f, root))

for e in errors:
    print(e)
print('%d outline rows, %d pages, links: %d tcm, %d punkt, %d internal; %d images; %d errors'
      % (len(keys), len(html_files), counts['tcm'], counts['punkt'], counts['page'], counts['img'], len(errors)))
sys.exit(1 if errors else 0)
