#!/usr/bin/env python3
"""Checks a library against the cards it was imported from.

    check_library.py LIBRARY [--backup BACKUP] [--some | --busy] LABEL=REFERENCE ...

Each REFERENCE holds the pictures of the card labelled LABEL as extract
wrote them, named N.jpg by their entry number. Every picture of each card is
catalogued exactly once (with --some: at most once), with one file per
destination; every catalogued file exists and equals the card's bytes (and
the size and SHA-256 the catalog gives); no other file stands in a
destination but those of the catalog (not checked with --some: a picture
written but not yet marked may stand there; nor with --busy, for a library a
watch goes on writing other cards into, whose batch not yet marked may stand
there while these cards are whole); the catalog passes PRAGMA integrity_check.
"""
import argparse
import hashlib
import os
import sqlite3
import sys

parser = argparse.ArgumentParser()
parser.add_argument("library")
parser.add_argument("--backup")
parser.add_argument("--some", action="store_true")
parser.add_argument("--busy", action="store_true")
parser.add_argument("cards", nargs="+")
args = parser.parse_args()


def fail(text):
    print("check_library: " + text)
    sys.exit(1)


db = sqlite3.connect("file:%s/.gpscard/catalog.sqlite?mode=ro" % args.library, uri=True)
(integrity,) = db.execute("PRAGMA integrity_check").fetchone()
if integrity != "ok":
    fail("integrity_check: " + integrity)

roots = {"library": args.library}
if args.backup:
    roots[os.path.abspath(args.backup)] = args.backup
seen = {root: set() for root in roots.values()}
total = 0
for card in args.cards:
    label, reference = card.split("=", 1)
    wanted = {int(name[:-4]): open(os.path.join(reference, name), "rb").read()
              for name in os.listdir(reference)}
    pictures = db.execute("SELECT p.id, p.entry FROM pictures p JOIN cards c ON c.id = p.card_id "
                          "WHERE c.label = ?", (label,)).fetchall()
    entries = [entry for _, entry in pictures]
    doubled = sorted(e for e in set(entries) if entries.count(e) > 1)
    missing = sorted(set(wanted) - set(entries))
    if doubled or set(entries) - set(wanted) or (missing and not args.some):
        fail("%s: catalogued entries differ: missing %s, twice %s" % (label, missing[:10], doubled))
    total += len(pictures)
    for picture_id, entry in pictures:
        rows = db.execute("SELECT destination, path, size_bytes, sha256 FROM files "
                          "WHERE picture_id = ? AND kind = 'picture'", (picture_id,)).fetchall()
        if sorted(r[0] for r in rows) != sorted(roots):
            fail("%s entry %d has files in %s" % (label, entry, [r[0] for r in rows]))
        for destination, path, size, sha in rows:
            full = os.path.join(roots[destination], path)
            data = open(full, "rb").read() if os.path.exists(full) else None
            if data != wanted[entry]:
                fail("%s is not entry %d of %s" % (full, entry, label))
            if len(data) != size or hashlib.sha256(data).hexdigest() != sha:
                fail("%s: size or SHA-256 differ from the catalog" % full)
            seen[roots[destination]].add(path)

# Files of other cards the library holds are theirs.
for destination, path in db.execute("SELECT destination, path FROM files"):
    if destination in roots:
        seen[roots[destination]].add(path)
if not args.some and not args.busy:
    for root, paths in seen.items():
        on_disk = set()
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if d not in (".gpscard", "lost+found")]
            for name in files:
                on_disk.add(os.path.relpath(os.path.join(folder, name), root))
        if on_disk != paths:
            fail("%s holds files the catalog does not name: %s"
                 % (root, sorted(on_disk - paths)[:10]))
print("library whole: %d pictures catalogued, %d destination(s)" % (total, len(roots)))
