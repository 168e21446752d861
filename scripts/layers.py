#!/usr/bin/env python3
"""The layers of src/ as the code has them: which folder includes which.

    layers.py --check     fails (exit 1) on an include that points up the
                          layers, and on two units that include each other
    layers.py --dot FILE  writes the picture's source (Graphviz) to FILE

The layers, top to bottom: app, ui, win, profiles, archive, dock, common. Every
include points down (or stays in its folder); a unit is a .h with its .cpp.
"""
import re
import sys
from collections import defaultdict
from pathlib import Path

LAYERS = ["app", "ui", "win", "profiles", "archive", "dock", "common"]
WHAT = {
    "app": "entry: main, RunProgram",
    "ui": "the windows, the profile menu,\\nthe log-in item, profile rows, status log",
    "win": "window framework:\\napplication, forms, DPI",
    "profiles": "folders, listing, backup,\\nrestore, delete, whole rename, automatic run,\\nswitch, shortcuts, log-in, held-file waits",
    "archive": "zip archives: read,\\nchecked and written",
    "dock": "is the dock running,\\nclose it, start it",
    "common": "handle owners, text, file names,\\narguments, own path, system libraries,\\nshell, shortcuts, registry",
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/([A-Za-z0-9_]+)\.h"', re.M)

src = Path(__file__).resolve().parent.parent / "src"


def unit_of(folder, stem):
    return f"{folder}/{stem}"


def read_includes():
    edges = []  # (from unit, to unit)
    for path in sorted(src.glob("*/*.[hc]*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        here = unit_of(path.parent.name, path.stem)
        for folder, stem in INCLUDE.findall(path.read_text(encoding="utf-8")):
            there = unit_of(folder, stem)
            if there != here:
                edges.append((here, there))
    return edges


def check(edges):
    faults = []
    rank = {layer: i for i, layer in enumerate(LAYERS)}
    for here, there in sorted(set(edges)):
        a, b = here.split("/")[0], there.split("/")[0]
        if a not in rank or b not in rank:
            faults.append(f"{here} -> {there}: a folder outside the layers")
        elif rank[b] < rank[a]:
            faults.append(f"{here} includes {there}: up from {a} to {b}")
    pairs = set(edges)
    for here, there in sorted(pairs):
        if here < there and (there, here) in pairs:
            faults.append(f"{here} and {there} include each other")
    return faults


def dot(edges):
    counts = defaultdict(int)
    for here, there in set(edges):
        a, b = here.split("/")[0], there.split("/")[0]
        if a != b:
            counts[(a, b)] += 1
    lines = [
        "// Made by scripts/layers.py from the includes in src/; scripts/layers.sh draws it.",
        "digraph layers {",
        '  graph [rankdir=TB, nodesep=0.5, ranksep=0.45, fontname="Helvetica"];',
        '  node [shape=box, style="rounded,filled", fillcolor="#e8f3f1", color="#2f7f74", fontname="Helvetica", fontsize=11];',
        '  edge [color="#555555", fontname="Helvetica", fontsize=9];',
        '  subgraph cluster_shell { label="the program\'s windows (tpm_shell)"; fontsize=10; color="#bbbbbb"; app; ui; win; }',
        '  subgraph cluster_core { label="no window code (tpm_core)"; fontsize=10; color="#bbbbbb"; profiles; archive; dock; common; }',
    ]
    for layer in LAYERS:
        lines.append(f'  {layer} [label=<<b>{layer}/</b><br/><font point-size="9">{WHAT[layer].replace(chr(92) + "n", "<br/>")}</font>>];')
    for (a, b), n in sorted(counts.items(), key=lambda item: (LAYERS.index(item[0][0]), LAYERS.index(item[0][1]))):
        lines.append(f'  {a} -> {b} [label="{n}"];')
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv):
    edges = read_includes()
    if argv[1:] == ["--check"]:
        faults = check(edges)
        for fault in faults:
            print(fault)
        print(f"{len(set(edges))} includes between units of src/: " + ("all point down" if not faults else f"{len(faults)} faults"))
        return 1 if faults else 0
    if len(argv) == 3 and argv[1] == "--dot":
        Path(argv[2]).write_text(dot(edges), encoding="utf-8")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
