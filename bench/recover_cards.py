#!/usr/bin/env python3
"""The damaged cards bench/recover_vs_carvers.sh runs every tool on, and the
score of what a tool wrote. Not a test: figures for docs/PERFORMANCE.md.

  recover_cards.py make BASE_JPEG_DIR DEMO_CARD DEMO_LIST_JSON DEMO_EXTRACTED OUT_DIR
      OUT_DIR/NAME.img (and NAME.map where a rescue map goes with it) and
      OUT_DIR/NAME.truth.json for every case: the pictures the card holds
      whole (name extract gives them on the undamaged card, SHA-256, bytes,
      whether a record of them survives, their position), and the bytes of
      the used part.
  recover_cards.py score TRUTH_JSON OUTPUT_DIR [RECOVER_JSON_LINES]
      One JSON object: outputs, recall, precision, named, positioned.
"""
import hashlib
import json
import os
import shutil
import struct
import sys

SECTOR = 512


def slot_offset(slot):
    return 0 if slot <= 1 else 64 * (slot - 1) - 1


def entry_offset(n):
    return (3 + (n - 1) // 8 - 1) * SECTOR + slot_offset((n - 1) % 8 + 1)


def record(file_name, when, pos, start, length):
    end = start + (length - 1) // SECTOR
    last = length - (end - start) * SECTOR
    day, month, year, hour, minute, second = when
    return (b"BILDER".ljust(16, b"\0") + file_name.ljust(16, b"\0") +
            bytes([day, month, year, hour, minute, second]) +
            struct.pack("<fffiii", pos[0], pos[1], pos[2], start, end, last + 1))


def extract_name(file_name, when):
    day, month, year, hour, minute, second = when
    return "%s_20%02d-%02d-%02d_%02d%02d%02d.jpg" % (file_name.decode(), year, month, day, hour,
                                                     minute, second)


def with_comment(jpeg, text, padding=0):
    """The JPEG with COM segments after its APP0 segment, as a camera puts
    its own after APP0 or APP1: `text`, then `padding` bytes."""
    segments = b""
    body = text.encode()
    while True:
        segments += b"\xff\xfe" + struct.pack(">H", len(body) + 2) + body
        if padding <= 0:
            break
        body = b"\x20" * min(padding, 65000)
        padding -= len(body)
    at = 2
    if jpeg[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", jpeg[4:6])[0]
    return jpeg[:at] + segments + jpeg[at:]


def master_toc(label, volume, used, count, toc_end):
    return label.ljust(16, b"\0") + struct.pack("<iiiiii", volume, used, count, 1, 3, toc_end)


class Card:
    """A card written straight into its file: records in slots, pictures in
    sectors after the TOC, one after the other."""

    def __init__(self, path, slots):
        self.path = path
        self.toc_sectors = (slots + 7) // 8
        self.next_sector = 2 + self.toc_sectors  # stored numbering, from 0
        self.file = open(path, "w+b")
        self.entries = []
        self.end = 0

    def put(self, offset, data):
        self.file.seek(offset)
        self.file.write(data)
        self.end = max(self.end, offset + len(data))

    def add(self, n, file_name, when, pos, jpeg, at=None):
        start = self.next_sector if at is None else at
        self.put(start * SECTOR, jpeg)
        self.put(entry_offset(n), record(file_name, when, pos, start, len(jpeg)))
        entry = {"n": n, "start": start, "end": start + (len(jpeg) - 1) // SECTOR,
                 "name": extract_name(file_name, when), "bytes": jpeg, "pos": pos}
        self.next_sector = entry["end"] + 1
        self.entries.append(entry)
        return entry

    def finish(self, label, count):
        used = self.end
        size = max(used, (self.next_sector + 2) * SECTOR)
        self.put(SECTOR, master_toc(label, size, used, count, 2 + self.toc_sectors))
        self.file.truncate(size)
        self.file.close()
        return used

    def zero_sectors(self, sectors):
        with open(self.path, "r+b") as f:
            for s in sectors:  # read numbering, from 1
                f.seek((s - 1) * SECTOR)
                f.write(b"\0" * SECTOR)


def picture_truth(entry, named):
    return {"name": entry["name"], "sha256": hashlib.sha256(entry["bytes"]).hexdigest(),
            "bytes": len(entry["bytes"]), "named": named,
            "latitude": entry["pos"][0], "longitude": entry["pos"][1]}


def write_truth(out, name, pictures, used):
    with open(os.path.join(out, name + ".truth.json"), "w") as f:
        json.dump({"used_bytes": used, "pictures": pictures}, f)


def when_of(i):
    return (21, 6, 26, 7 + i // 3600, (i // 60) % 60, i % 60)


def pos_of(i):
    return (47.5 + i * 0.0001, 11.25 + i * 0.0001, 600.0 + i)


def write_pictures(out, name, entries):
    folder = os.path.join(out, name + ".pictures")
    os.makedirs(folder, exist_ok=True)
    for e in entries:
        with open(os.path.join(folder, e["name"]), "wb") as f:
            f.write(e["bytes"])


def photos_1g(bases, out):
    """800 photos of 2592 x 1944, each its own; then every TOC sector zeroed
    (the Master-TOC kept): no record survives."""
    card = Card(os.path.join(out, "photos_1g.img"), 800)
    entries = []
    for i in range(1, 801):
        jpeg = with_comment(bases[i % len(bases)], "gpscard bench photo %d" % i)
        entries.append(card.add(i, b"IMG%04d" % i, when_of(i), pos_of(i), jpeg))
    used = card.finish(b"BENCHREC1G", 800)
    card.zero_sectors(range(3, 3 + card.toc_sectors))
    write_truth(out, "photos_1g", [picture_truth(e, False) for e in entries], used)
    write_pictures(out, "photos_1g", entries)


def lowered_count(bases, out):
    """100 photos; the count lowered to 60, then ten newer and larger ones
    written as entries 61 to 70 from old 61's first sector on, over old 61
    to 70 and the start of the ones after them."""
    card = Card(os.path.join(out, "lowered_count.img"), 100)
    old = []
    for i in range(1, 101):
        jpeg = with_comment(bases[i % len(bases)], "gpscard bench old %d" % i)
        old.append(card.add(i, b"OLD%04d" % i, when_of(i), pos_of(i), jpeg))
    card.next_sector = old[60]["start"]
    newer = []
    for k in range(61, 71):
        jpeg = with_comment(bases[(k + 3) % len(bases)], "gpscard bench new %d" % k, 180000)
        newer.append(card.add(k, b"NEW%04d" % k, when_of(3600 + k), pos_of(500 + k), jpeg))
    overwritten_to = newer[-1]["end"]
    # The Master-TOC gives the new count; UsedBytes the end of what was written.
    used = card.finish(b"BENCHLOW", 70)
    intact = [e for e in old[:60]] + newer + [e for e in old[70:] if e["start"] > overwritten_to]
    write_truth(out, "lowered_count", [picture_truth(e, True) for e in intact], used)
    write_pictures(out, "lowered_count", intact)


def demo_three_toc(demo, out, names_json, extracted):
    """The demo card with TOC sectors 3, 5 and 7 (from 0; entries 9 to 16,
    25 to 32, 41 to 48) unreadable: zeros in the image, '-' in its map."""
    image = os.path.join(out, "demo_three_toc.img")
    shutil.copyfile(demo, image)
    bad = [4, 6, 8]  # read numbering
    with open(image, "r+b") as f:
        for s in bad:
            f.seek((s - 1) * SECTOR)
            f.write(b"\0" * SECTOR)
    size = os.path.getsize(image)
    lines = ["# Mapfile. Three TOC sectors bad", "0x00000000     +               1"]
    pos = 0
    for s in bad:
        start = (s - 1) * SECTOR
        if start > pos:
            lines.append("0x%08X  0x%08X  +" % (pos, start - pos))
        lines.append("0x%08X  0x%08X  -" % (start, SECTOR))
        pos = start + SECTOR
    lines.append("0x%08X  0x%08X  +" % (pos, size - pos))
    with open(os.path.join(out, "demo_three_toc.map"), "w") as f:
        f.write("\n".join(lines) + "\n")
    pictures = []
    used = 0
    for row in (json.loads(l) for l in open(names_json)):
        if row["folder"] != "BILDER":
            continue
        name = "%s_%s_%s.jpg" % (row["file"], row["date"], row["time"].replace(":", ""))
        data = open(os.path.join(extracted, name), "rb").read()
        lost = 3 + (row["n"] - 1) // 8 in bad
        pictures.append({"name": name, "sha256": hashlib.sha256(data).hexdigest(),
                         "bytes": len(data), "named": not lost, "latitude": row["latitude"],
                         "longitude": row["longitude"]})
        used = max(used, (row["end_sector"] + 1) * SECTOR)
    with open(os.path.join(out, "demo_three_toc.truth.json"), "w") as f:
        json.dump({"used_bytes": used, "pictures": pictures}, f)
    shutil.copytree(extracted, os.path.join(out, "demo_three_toc.pictures"), dirs_exist_ok=True)


def make(base_dir, demo, names_json, extracted, out):
    bases = [open(os.path.join(base_dir, n), "rb").read()
             for n in sorted(os.listdir(base_dir)) if n.endswith(".jpg")]
    os.makedirs(out, exist_ok=True)
    photos_1g(bases, out)
    lowered_count(bases, out)
    demo_three_toc(demo, out, names_json, extracted)


def score(truth_path, output_dir, recover_json=None):
    truth = json.load(open(truth_path))["pictures"]
    by_sha = {p["sha256"]: p for p in truth}
    found, outputs, whole, named = set(), 0, 0, set()
    for root, _, files in os.walk(output_dir):
        for name in files:
            if name.endswith((".xml", ".txt", ".log")):
                continue  # the tools' own reports
            outputs += 1
            digest = hashlib.sha256(open(os.path.join(root, name), "rb").read()).hexdigest()
            if digest in by_sha:
                whole += 1
                found.add(digest)
                if name == by_sha[digest]["name"]:
                    named.add(digest)
    positioned = 0
    if recover_json:
        for line in open(recover_json):
            row = json.loads(line)
            if row.get("summary") or row.get("latitude") is None or not row.get("name"):
                continue
            path = row["name"]
            if not os.path.exists(path):
                continue
            digest = hashlib.sha256(open(path, "rb").read()).hexdigest()
            p = by_sha.get(digest)
            if p and digest in named and abs(row["latitude"] - p["latitude"]) < 1e-5 and \
                    abs(row["longitude"] - p["longitude"]) < 1e-5:
                positioned += 1
    with_record = [p for p in truth if p["named"]]
    print(json.dumps({
        "pictures": len(truth), "outputs": outputs, "recovered": len(found),
        "whole_outputs": whole, "with_record": len(with_record),
        "named": len([p for p in with_record if p["sha256"] in named]),
        "positioned": positioned}))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(*sys.argv[2:7])
    elif sys.argv[1] == "score":
        score(*sys.argv[2:])
