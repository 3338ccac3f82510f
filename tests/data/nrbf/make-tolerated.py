#!/usr/bin/env python3
"""Builds the streams .NET reads with the same meaning as the save file's own layout
(the 'tolerated' group of vectors.json) and a few more that a reader must still refuse,
and records what the .NET peer makes of each. Run from anywhere:

    tests/data/nrbf/make-tolerated.py [PATH-TO-nrbf-peer]

Of the shared files, those .NET reads with the same meaning move to 'tolerated';
the others keep their entries."""
import hashlib, json, os, random, struct, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
peer = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../../../shared/tools/nrbf-peer/nrbf-peer")
names = ["levelID", "clearedLevels", "languageID", "musicOff", "soundOff", "hapticOff",
         "icloudOff", "languageDone", "rate1Done", "rate2Done", "rate3Done"]
mid = dict(levelID=7, clearedLevels=12, languageID=5, musicOff=0, soundOff=1, hapticOff=0,
           icloudOff=1, languageDone=1, rate1Done=1, rate2Done=0, rate3Done=0)

def lps(text):
    b = text.encode(); n = len(b); out = b""
    while n >= 0x80:
        out += bytes([n & 0x7F | 0x80]); n >>= 7
    return out + bytes([n]) + b

def i32(v): return struct.pack("<i", v)
def library(lib_id, name="Game"): return b"\x0c" + i32(lib_id) + lps(name)

def stream(order=names, boolean=lambda v: 1 if v else 0, minor=0, before=None, after=b"",
           trailing=b""):
    out = b"\x00" + i32(1) + i32(-1) + i32(1) + i32(minor)
    out += library(2) if before is None else before
    out += b"\x05" + i32(1) + lps("dataHolder") + i32(len(order))
    for n in order: out += lps(n)
    out += bytes(len(order))
    out += bytes(8 if names.index(n) < 3 else 1 for n in order)
    out += i32(2)
    for n in order:
        out += i32(mid[n]) if names.index(n) < 3 else bytes([boolean(mid[n])])
    return out + after + b"\x0b" + trailing

random.seed(13)
shuffled = ["rate2Done", "levelID", "soundOff", "languageID", "rate3Done", "musicOff",
            "clearedLevels", "icloudOff", "rate1Done", "hapticOff", "languageDone"]
tolerated = [
    ("tolerated-boolean-bytes-ff.dat", "every true Boolean written as FF", stream(boolean=lambda v: 0xFF if v else 0)),
    ("tolerated-boolean-bytes-80.dat", "every true Boolean written as 80", stream(boolean=lambda v: 0x80 if v else 0)),
    ("tolerated-header-minor-version-7.dat", "header MinorVersion 7", stream(minor=7)),
    ("tolerated-header-minor-version-negative.dat", "header MinorVersion -1", stream(minor=-1)),
    ("tolerated-100-bytes-after-message-end.dat", "100 random bytes after MessageEnd",
     stream(trailing=bytes(random.randrange(256) for _ in range(100)))),
    ("tolerated-members-booleans-first.dat", "the eight Booleans (names, types, values) before the three Int32s",
     stream(order=names[3:] + names[:3])),
    ("tolerated-members-shuffled.dat", "the eleven members in a shuffled order", stream(order=shuffled)),
    ("tolerated-two-libraries-second-used.dat", "a BinaryLibrary 3 'Other' before library 2, which the class uses",
     stream(before=library(3, "Other") + library(2))),
    ("tolerated-two-libraries-first-used.dat", "library 2, which the class uses, then a BinaryLibrary 3 'Other'",
     stream(before=library(2) + library(3, "Other"))),
    ("tolerated-library-id-twice.dat", "two BinaryLibrary records with id 2 before the class",
     stream(before=library(2) + library(2, "Other"))),
    ("tolerated-seventeen-libraries.dat", "seventeen other BinaryLibrary records before library 2",
     stream(before=b"".join(library(10 + i, "L%d" % i) for i in range(17)) + library(2))),
    ("tolerated-library-after-values.dat", "a BinaryLibrary record between the values and MessageEnd",
     stream(after=library(3, "Other"))),
]
refused = [
    ("library-after-class.dat", "the only BinaryLibrary record comes after the class record that uses it",
     stream(before=b"", after=library(2))),
    ("library-used-before-named.dat", "class uses library 2, named only after the values (library 3 before)",
     stream(before=library(3, "Other"), after=library(2))),
    ("member-named-twice.dat", "levelID named twice and clearedLevels missing (its value would be lost)",
     stream(order=["levelID", "levelID"] + names[2:])),
]

def peer_read(path):
    r = subprocess.run([peer, "read", path], capture_output=True, text=True)
    return r.returncode, r.stdout.strip(), r.stderr.strip()

doc = json.load(open(os.path.join(here, "vectors.json")))
# Shared files .NET reads with the same meaning move from 'invalid' to 'tolerated'.
shared_tolerated = {"boolean-byte-2.dat", "header-minor-version-1.dat", "members-reordered.dat",
                    "extra-byte-after-message-end.dat", "extra-stream-after-message-end.dat"}
for e in [e for e in doc["invalid"] if e["file"] in shared_tolerated]:
    doc["invalid"].remove(e)
    doc.setdefault("tolerated", []).append(
        {"file": e["file"], "what": e["what"], "size": e["size"], "sha256": e["sha256"],
         "values": e["binaryFormatterReads"]})
made = {f for f, _, _ in tolerated + refused}
doc["invalid"] = [e for e in doc["invalid"] if e["file"] not in made]
doc["tolerated"] = [e for e in doc["tolerated"] if e["file"] not in made]
for name, what, data in tolerated + refused:
    path = os.path.join(here, name)
    open(path, "wb").write(data)
    code, out, err = peer_read(path)
    entry = {"file": name, "what": what, "size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    if (name, what, data) in tolerated:
        if code != 0: sys.exit(f"{name}: the peer refuses it: {err}")
        entry["values"] = json.loads(out)
        doc["tolerated"].append(entry)
    else:
        entry["binaryFormatterRejects"] = code != 0
        if code != 0: entry["binaryFormatterError"] = err.split(": ", 2)[-1]
        else: entry["binaryFormatterReads"] = json.loads(out)
        doc["invalid"].append(entry)
json.dump(doc, open(os.path.join(here, "vectors.json"), "w"), indent=2)
open(os.path.join(here, "vectors.json"), "a").write("\n")
print(f"{len(tolerated)} tolerated, {len(refused)} refused, checked with {peer}")
