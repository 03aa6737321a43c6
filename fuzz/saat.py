#!/usr/bin/env python3
"""Seed corpora for the fuzz targets, made from the tests: every string
literal of a target's test files serves as a control string, paired with the
literals around it as input; the Ostrivo programs of tests/unit/osra and
fuzz/osra_saat as programs. Usage: saat.py <repo> <out-dir>"""
import hashlib
import os
import re
import sys

# Test files per target, and the mode bytes its variants take.
ZIELE = {
    "select": (["select_test.cpp", "kembo_test.cpp"], [0, 1, 2]),
    "sort": (["sort_test.cpp"], [0, 1, 0x20, 0x40]),
    "charcon": (["charcon_test.cpp"], [0, 1, 2, 5, 8]),
    "convert": (["convert_test.cpp"], [0, 1, 0x40]),
    "addsub": (["addsub_test.cpp"], [0, 0x10]),
    "recsta": (["recsta_test.cpp"], [0, 1]),
    "hexdump": (["hexdump_test.cpp"], [0, 0x10]),
    "charsta": (["charsta_test.cpp", "utfsta_test.cpp"], [0, 1, 2]),
    "kembo": (["kembo_test.cpp"], [0]),
    "osra": ([], [0x40, 0x60]),
}

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESC = {"n": b"\n", "t": b"\t", "r": b"\r", "0": b"\0", "\\": b"\\", '"': b'"', "'": b"'"}


def entziffern(s):
    out = bytearray()
    i = 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            d = s[i + 1]
            if d == "x":
                m = re.match(r"[0-9a-fA-F]{1,2}", s[i + 2:])
                if m:
                    out += bytes([int(m.group(0), 16)])
                    i += 2 + len(m.group(0))
                    continue
            out += ESC.get(d, d.encode("utf-8", "replace"))
            i += 2
            continue
        out += c.encode("utf-8", "replace")
        i += 1
    return bytes(out)


def literale(pfad):
    with open(pfad, encoding="utf-8", errors="replace") as f:
        text = f.read()
    # Adjacent literals ("a" "b") form one string, as the compiler joins them.
    text = re.sub(r'"\s*\n\s*"', "", text)
    return [entziffern(m.group(1)) for m in LITERAL.finditer(text)]


def schreiben(ziel_dir, data, gesehen):
    h = hashlib.sha1(data).hexdigest()
    if h in gesehen:
        return
    gesehen.add(h)
    with open(os.path.join(ziel_dir, h), "wb") as f:
        f.write(data)


def main():
    repo, aus = sys.argv[1], sys.argv[2]
    unit = os.path.join(repo, "tests", "unit")
    for ziel, (dateien, modi) in ZIELE.items():
        d = os.path.join(aus, ziel)
        os.makedirs(d, exist_ok=True)
        gesehen = set()
        if ziel == "osra":
            osra = os.path.join(unit, "osra")
            eingabe = b"erste Zeile\nzweite 2 Zeile\n\n000 12\n013 7\n"
            for name in sorted(os.listdir(osra)):
                with open(os.path.join(osra, name), "rb") as f:
                    prog = f.read().replace(b"\0", b"")
                for m in modi:
                    schreiben(d, bytes([m]) + prog + b"\0" + eingabe, gesehen)
            # A program for each word that works on files, in fuzz/osra_saat.
            saat = os.path.join(repo, "fuzz", "osra_saat")
            for name in sorted(os.listdir(saat)):
                with open(os.path.join(saat, name), "rb") as f:
                    prog = f.read().replace(b"\0", b"")
                for m in modi:
                    schreiben(d, bytes([m]) + prog + b"\0" + eingabe, gesehen)
            # The programs written inline in the interpreter's tests.
            for name in ("osra_core_test.cpp", "osra_woerter_test.cpp", "osra_bibliothek_test.cpp"):
                for l in literale(os.path.join(unit, name)):
                    if 3 < len(l) < 4000 and b";" in l:
                        schreiben(d, bytes([0x40]) + l.split(b"\0")[0] + b"\0" + eingabe, gesehen)
            continue
        lits = []
        for name in dateien:
            lits += literale(os.path.join(unit, name))
        lits = [l for l in lits if len(l) < 4000]
        for i, l in enumerate(lits):
            steuer = l.split(b"\0")[0]
            for j in (i + 1, i + 2):
                ein = lits[j] if j < len(lits) else b""
                for m in modi:
                    schreiben(d, bytes([m]) + steuer + b"\0" + ein, gesehen)
        # Inputs that cross the blocks: the same under a block size of 2 and 13.
        for m in modi:
            for b in (0x80, 0x88):
                for l in lits[:200]:
                    schreiben(d, bytes([m | b]) + b"\0" + l, gesehen)


if __name__ == "__main__":
    main()
