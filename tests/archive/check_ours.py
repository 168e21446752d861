#!/usr/bin/env python3
"""Hands the program's own archive (ours.zip, which the archive tests wrote
beside the fixtures) to Python's zipfile and to unzip: both must read it
whole, with its names in UTF-8, and unpack the files it was made of.

    check_ours.py FOLDER
"""
import subprocess
import sys
import zipfile
from pathlib import Path

folder = Path(sys.argv[1])
archive = folder / "ours.zip"
expected_folder = folder / "ours.expected"
faults = []
with zipfile.ZipFile(archive) as opened:
    broken = opened.testzip()
    if broken:
        faults.append(f"zipfile finds {broken} broken")
    names = set()
    for info in opened.infolist():
        names.add(info.filename)
        if not info.flag_bits & 0x800:
            faults.append(f"{info.filename}: its name is not flagged as UTF-8")
        expected = expected_folder / info.filename
        if info.filename == "manifest.txt":
            continue
        if not expected.is_file():
            faults.append(f"{info.filename}: no such file was packed")
        elif opened.read(info) != expected.read_bytes():
            faults.append(f"{info.filename}: unpacks to other bytes than were packed")
    packed = {str(p.relative_to(expected_folder)).replace("\\", "/") for p in expected_folder.rglob("*") if p.is_file()}
    if packed | {"manifest.txt"} != names:
        faults.append(f"entries {sorted(names)} are not the files packed {sorted(packed)}")
tested = subprocess.run(["unzip", "-t", "-qq", str(archive)], capture_output=True, text=True)
if tested.returncode != 0:
    faults.append(f"unzip -t: {tested.stdout}{tested.stderr}")
for fault in faults:
    print(fault)
print(f"{archive.name}: {'read whole by zipfile and unzip' if not faults else 'FAULTS'}")
sys.exit(1 if faults else 0)
