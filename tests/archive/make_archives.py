#!/usr/bin/env python3
"""Makes the archives the archive tests read, as other programs make them.

    make_archives.py FOLDER

Writes FOLDER/good/*.zip, each with FOLDER/good/<name>.expected/ holding the
files it must unpack to, and FOLDER/refused/<fault>-<what>.zip, each an
archive the reader must refuse for that fault, named as the test's table
names it. Python's zipfile makes the ordinary ones; the hostile ones are
made byte by byte where zipfile would not write them.
"""
import io
import os
import random
import struct
import sys
import zipfile
import zlib
from pathlib import Path

folder = Path(sys.argv[1])
good = folder / "good"
refused = folder / "refused"
for place in (good, refused):
    place.mkdir(parents=True, exist_ok=True)

rng = random.Random(7)
CONTENTS = {
    "DockItems.xml": "<dock><item path=\"C:\\Users\\alice\\icon.png\"/></dock>\r\n".encode() * 50,
    "Settings.xml": "\ufeff<settings>&amp;</settings>".encode("utf-8"),
    "DockletsData.xml": "<d/>".encode("utf-16"),
    "pictures/1.png": bytes(rng.getrandbits(8) for _ in range(200_000)),
    "pictures/Straße Ä.ico": b"\x00\x00\x01\x00" + bytes(1000),
    "empty.txt": b"",
}


def write_expected(name, contents):
    for entry, data in contents.items():
        target = good / f"{name}.expected" / entry
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)


def good_archive(name, contents, **options):
    with zipfile.ZipFile(good / f"{name}.zip", "w", **options) as archive:
        for entry, data in contents.items():
            method = zipfile.ZIP_STORED if entry.endswith(".png") else zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compress_type=method)
    write_expected(name, contents)


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek in: it writes each entry's sizes after
    its data (a data descriptor), as programs that write to a pipe do."""

    def __init__(self, target):
        self.target = target

    def writable(self):
        return True

    def write(self, data):
        self.target.write(data)
        return len(data)


good_archive("python", CONTENTS)
# A profile folder zipped by hand: the files inside one top folder, with the
# folder's own entry.
with zipfile.ZipFile(good / "one-top-folder.zip", "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("work/", b"")
    for entry in ("DockItems.xml", "Settings.xml"):
        archive.writestr(f"work/{entry}", CONTENTS[entry])
write_expected("one-top-folder", {f"work/{e}": CONTENTS[e] for e in ("DockItems.xml", "Settings.xml")})
with open(good / "descriptors.zip", "wb") as raw:
    with zipfile.ZipFile(Unseekable(raw), "w", zipfile.ZIP_DEFLATED) as archive:
        for entry in ("DockItems.xml", "pictures/1.png"):
            with archive.open(entry, "w") as member:
                member.write(CONTENTS[entry])
write_expected("descriptors", {e: CONTENTS[e] for e in ("DockItems.xml", "pictures/1.png")})


# ---- Archives made byte by byte ----
def local_header(name, data, packed, method, flags, crc=None):
    crc = zlib.crc32(data) if crc is None else crc
    return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0, 0x21, crc, len(packed), len(data),
                       len(name), 0) + name


def central_header(name, data, packed, method, flags, offset, crc=None, size=None):
    crc = zlib.crc32(data) if crc is None else crc
    size = len(data) if size is None else size
    return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, method, 0, 0x21, crc, len(packed), size,
                       len(name), 0, 0, 0, 0, 0x20, offset) + name


def end_record(count, directory_size, directory_start):
    return struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, count, count, directory_size, directory_start, 0)


def deflated(data):
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def raw_archive(path, entries, *, flags=0x0800, method=8, crc=None, size=None, shared=False, garbled=False):
    """entries: (name bytes, data). shared: every directory record points at
    the first entry's header and data, as a bomb's do."""
    body, directory = b"", b""
    for i, (name, data) in enumerate(entries):
        packed = deflated(data) if method == 8 else data
        if garbled:
            packed = b"\xff" * len(packed)
        offset = len(body)
        if not shared or i == 0:
            body += local_header(name, data, packed, method, flags, crc)
            body += packed
        directory += central_header(name, data, packed, method, flags, 0 if shared else offset, crc, size)
    path.write_bytes(body + directory + end_record(len(entries), len(directory), len(body)))


def hostile(fault, what, entries, **options):
    raw_archive(refused / f"{fault}-{what}.zip", entries, **options)


xml = CONTENTS["DockItems.xml"]
for what, name in [("absolute", b"/etc/DockItems.xml"), ("backslash-absolute", b"\\DockItems.xml"),
                   ("drive", b"C:/DockItems.xml"), ("parent", b"work/../../DockItems.xml"),
                   ("device", b"pictures/con.png"), ("stream", b"DockItems.xml:hidden"),
                   ("trailing-dot", b"DockItems.xml."), ("empty", b"")]:
    hostile("UnsafeName", what, [(name, xml)])
hostile("UnsafeName", "not-utf8", [(b"\xff\xfe.xml", xml)])
hostile("SameNameTwice", "case", [(b"DockItems.xml", xml), (b"dockitems.XML", xml)])
hostile("SameNameTwice", "file-and-folder", [(b"pictures", xml), (b"pictures/1.png", xml)])
hostile("Encrypted", "flag", [(b"DockItems.xml", xml)], flags=0x0801)
hostile("Encrypted", "aes", [(b"DockItems.xml", xml)], method=99)
hostile("UnknownMethod", "made-up", [(b"DockItems.xml", xml)], method=77)
hostile("BadChecksum", "crc", [(b"DockItems.xml", xml)], crc=12345)
hostile("Bomb", "shared-data", [(f"{i}.xml".encode(), xml) for i in range(3)], shared=True)
hostile("Bomb", "impossible-ratio", [(b"DockItems.xml", xml)], size=len(deflated(xml)) * 2000)
with zipfile.ZipFile(refused / "UnknownMethod-bzip2.zip", "w", zipfile.ZIP_BZIP2) as archive:
    archive.writestr("DockItems.xml", xml)
with zipfile.ZipFile(refused / "Bomb-zeros.zip", "w", zipfile.ZIP_DEFLATED) as archive:
    archive.writestr("DockItems.xml", bytes(20 << 20))
with zipfile.ZipFile(refused / "TooManyEntries-10001.zip", "w", zipfile.ZIP_STORED) as archive:
    for i in range(10001):
        archive.writestr(f"{i}", b"")
# Sizes in the 64-bit form in the entry's own header only, as zipfile and
# 7-Zip write an entry whose size they do not know beforehand.
with zipfile.ZipFile(good / "zip64-header.zip", "w", zipfile.ZIP_DEFLATED) as archive:
    with archive.open("DockItems.xml", "w", force_zip64=True) as member:
        member.write(xml)
write_expected("zip64-header", {"DockItems.xml": xml})
hostile("Unsupported", "zip64-directory", [(b"DockItems.xml", xml)], size=0xFFFFFFFF)
(refused / "NotAnArchive-text.zip").write_bytes(b"This is no archive.\r\n" * 10)
(refused / "NotAnArchive-empty.zip").write_bytes(b"")
whole = (good / "python.zip").read_bytes()
(refused / "Truncated-half.zip").write_bytes(whole[:len(whole) // 2] + whole[-22:])
(refused / "NotAnArchive-cut-end.zip").write_bytes(whole[:-30])
hostile("Damaged", "not-deflate", [(b"DockItems.xml", xml)], garbled=True)
# One byte of a stored picture changed: seen only when unpacked.
flipped = bytearray(whole)
flipped[whole.index(b"pictures/1.png") + len("pictures/1.png") + 1000] ^= 0x55
(refused / "BadChecksum-flipped-byte.zip").write_bytes(bytes(flipped))
