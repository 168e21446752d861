#!/usr/bin/env python3
"""Checks the README and the pages for what a reader would trip over.

- Every relative link and picture reaches a file of the repository, and every
  #anchor names a heading of its target (the way GitHub makes a heading's
  anchor) or an explicit <a id="..."> in it.
- Every example profile name is one a user can type in the name dialog, whose
  key filter lets through ASCII letters, digits and '-' only: a name in
  backticks or quotes after the word "profile", and the argument of /restore
  in a command.
- Every example shortcut name, in quotes after the word "shortcut", is a name
  Windows takes for a file.

Usage: check_docs.py [repository folder]   (default: the one above scripts/)
Prints one line per fault and exits 1 when there is any.
"""
import os
import re
import sys

FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`([^`]*)`")
LINK = re.compile(r"!?\[(?:[^\]\[]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HTML_LINK = re.compile(r"""\b(?:href|src)\s*=\s*["']([^"']+)["']""")
HEADING = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")
EXPLICIT_ANCHOR = re.compile(r"""<a\s+[^>]*\b(?:id|name)\s*=\s*["']([^"']+)["']""", re.IGNORECASE)

# A name after the word "profile" (or "profiles"), in backticks or in double
# quotes: the profile `work`, the profiles `autobackup-1` to `autobackup-3`,
# the profile "before-switch".
PROFILE_NAME_AFTER_WORD = re.compile(r"\bprofiles?\s+(?:`([^`]+)`|\"([^\"]+)\")", re.IGNORECASE)
# Further names of one enumeration: "`autobackup-1` to `autobackup-3`",
# "`work` and `gaming`".
FOLLOWING_NAME = re.compile(r"\s*(?:,|\bto\b|\band\b|\bor\b)\s*(?:`([^`]+)`|\"([^\"]+)\")")
# The profile's name of a /restore command: quoted or a word.
RESTORE_ARGUMENT = re.compile(r"/restore(?:\s+(\"[^\"]*\"|[^\s\"`]+))?")
SHORTCUT_NAME = re.compile(r"\bshortcut\s+(?:\((?:for example|say)\s+|named\s+)?\"([^\"]+)\"", re.IGNORECASE)

SHORTCUT_REFUSED = set('\\/:*?"<>|')


def can_be_typed_as_profile_name(name):
    """The name dialog's key filter: ASCII letters, digits and '-'."""
    return name != "" and all(c == "-" or c.isascii() and c.isalnum() for c in name)


def is_valid_file_name(name):
    return (name.strip() != "" and not any(c in SHORTCUT_REFUSED or ord(c) < 32 for c in name)
            and not name.endswith((" ", ".")))


def slug(heading_text):
    """The anchor GitHub gives a heading: the text as shown, in lower case,
    without punctuation, blanks turned into hyphens."""
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", heading_text)
    text = re.sub(r"<[^>]+>", "", text)
    text = text.replace("`", "").replace("*", "")
    text = text.strip().lower()
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def prose_lines(text):
    """The lines of a Markdown text outside fenced code, with their numbers."""
    in_fence = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        yield number, line, in_fence


def anchors_of(text):
    anchors = set()
    seen = {}
    for _, line, in_fence in prose_lines(text):
        if in_fence:
            continue
        anchors.update(EXPLICIT_ANCHOR.findall(line))
        match = HEADING.match(line)
        if match:
            base = slug(match.group(2))
            count = seen.get(base, 0)
            seen[base] = count + 1
            anchors.add(base if count == 0 else f"{base}-{count}")
    return anchors


def link_faults(path, text, read):
    """Faults of the links of the Markdown file path; read(path) gives a
    file's text, or None when there is no such file."""
    faults = []
    folder = os.path.dirname(path)
    for number, line, in_fence in prose_lines(text):
        if in_fence:
            continue
        outside_code = CODE_SPAN.sub("", line)
        for target in LINK.findall(outside_code) + HTML_LINK.findall(outside_code):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.IGNORECASE):
                continue  # a web address or another scheme: not ours to reach
            file_part, _, anchor = target.partition("#")
            target_path = os.path.normpath(os.path.join(folder, file_part)) if file_part else path
            target_text = read(target_path)
            if target_text is None:
                faults.append(f"{path}:{number}: link to {target}: there is no {file_part}")
                continue
            if anchor and target_path.endswith(".md") and anchor not in anchors_of(target_text):
                faults.append(f"{path}:{number}: link to {target}: {os.path.basename(target_path)} has no "
                              f"heading or anchor #{anchor}")
    return faults


def code_of(line, plain_text):
    """What of a line is a command or a name: its code spans in Markdown; in
    a plain text the whole line when it is indented as an example."""
    if plain_text:
        return [line] if line.startswith("  ") and not re.match(r"^\s+\d+\s", line) else []
    if line.startswith(("    ", "\t")):
        return [line]  # an indented code block
    return CODE_SPAN.findall(line)


def example_name_faults(path, text, plain_text=False):
    faults = []
    for number, line, in_fence in prose_lines(text):
        names = []
        if not in_fence:
            for match in PROFILE_NAME_AFTER_WORD.finditer(line):
                names.append(match.group(1) or match.group(2))
                rest = line[match.end():]
                following = FOLLOWING_NAME.match(rest)
                while following:
                    names.append(following.group(1) or following.group(2))
                    rest = rest[following.end():]
                    following = FOLLOWING_NAME.match(rest)
        commands = [line] if in_fence else code_of(line, plain_text)
        for command in commands:
            for argument in RESTORE_ARGUMENT.findall(command):
                # An empty pair of quotes is no argument at all, and an option
                # in its place is the page telling what is refused.
                if argument and argument != '""' and not argument.startswith("/"):
                    names.append(argument.strip('"'))
        for name in names:
            if not can_be_typed_as_profile_name(name):
                faults.append(f"{path}:{number}: example profile name \"{name}\" cannot be typed in the name dialog "
                              f"(letters, digits and - only)")
        if not in_fence:
            for name in SHORTCUT_NAME.findall(line):
                if not is_valid_file_name(name):
                    faults.append(f"{path}:{number}: example shortcut name \"{name}\" is no valid file name")
    return faults


def pages(root):
    found = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    found += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    found.append(os.path.join(root, "assets", "README-Windows.txt"))
    return found


def read_file(path):
    if os.path.isdir(path):
        return ""
    try:
        # A picture's bytes are no text, but it is there: what matters.
        with open(path, encoding="utf-8", errors="replace") as file:
            return file.read()
    except FileNotFoundError:
        return None


def check(root):
    faults = []
    for path in pages(root):
        text = read_file(path)
        if text is None:
            faults.append(f"{path}: missing")
            continue
        shown = os.path.relpath(path, root)
        plain_text = path.endswith(".txt")
        page_faults = [] if plain_text else link_faults(path, text, read_file)
        page_faults += example_name_faults(path, text, plain_text)
        faults += [fault.replace(path, shown, 1) for fault in page_faults]
    return faults


def main(arguments):
    root = arguments[0] if arguments else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(os.path.abspath(root))
    for fault in faults:
        print(fault)
    print(f"docs check: {len(faults)} fault(s) in {len(pages(os.path.abspath(root)))} pages")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
