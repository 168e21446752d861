#!/usr/bin/env python3
"""The docs check finds what a reader would trip over, on small pages of its
own: a broken link, a missing anchor, an example name the dialog refuses."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_docs  # noqa: E402

GUIDE = """# User guide

## What a crash or a power cut can and cannot do

## Keys: Enter, Escape and F2

<a id="crash"></a>
Text.

## Exit codes

## Exit codes
"""


class Repository:
    """A repository folder with a README, docs/guide.md and the Windows text."""

    def __init__(self, readme, windows_text="Nothing here.\n"):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        os.makedirs(os.path.join(root, "docs"))
        os.makedirs(os.path.join(root, "assets"))
        self.write("README.md", readme)
        self.write("docs/guide.md", GUIDE)
        self.write("docs/window.png", "")
        self.write("assets/README-Windows.txt", windows_text)

    def write(self, name, text):
        with open(os.path.join(self.folder.name, name), "w", encoding="utf-8") as file:
            file.write(text)

    def faults(self):
        return check_docs.check(self.folder.name)

    def close(self):
        self.folder.cleanup()


def faults_of(readme, windows_text="Nothing here.\n"):
    repository = Repository(readme + "\n", windows_text)
    try:
        return repository.faults()
    finally:
        repository.close()


class PagesTestCase(unittest.TestCase):
    def assertFindsOnly(self, faults, expected):
        """No fault where expected is None, else the one fault that says it."""
        if expected is None:
            self.assertEqual(faults, [])
        else:
            self.assertEqual(len(faults), 1, faults)
            self.assertIn(expected, faults[0])


class LinksTest(PagesTestCase):
    CASES = [
        # (README text, expected fault or None)
        ("[guide](docs/guide.md)", None),
        ("![window](docs/window.png)", None),
        ("[guide](docs/gide.md)", "there is no docs/gide.md"),
        ("![window](docs/main.png)", "there is no docs/main.png"),
        ("[crash](docs/guide.md#what-a-crash-or-a-power-cut-can-and-cannot-do)", None),
        ("[keys](docs/guide.md#keys-enter-escape-and-f2)", None),
        ("[crash](docs/guide.md#crash)", None),
        ("[second](docs/guide.md#exit-codes-1)", None),
        ("[crash](docs/guide.md#what-a-crash-can-do)", "has no heading or anchor #what-a-crash-can-do"),
        ("[third](docs/guide.md#exit-codes-2)", "has no heading or anchor #exit-codes-2"),
        ("# Top\n[here](#top)", None),
        ("# Top\n[here](#bottom)", "has no heading or anchor #bottom"),
        ("[web](https://example.invalid/nothing)", None),
        ("`[not a link](nowhere.md)`", None),
        ("```\n[not a link](nowhere.md)\n```", None),
        ("```\n# Not a heading\n```\n[here](#not-a-heading)", "has no heading or anchor #not-a-heading"),
    ]

    def test_links(self):
        for readme, expected in self.CASES:
            with self.subTest(readme=readme):
                self.assertFindsOnly(faults_of(readme), expected)


class ExampleNamesTest(PagesTestCase):
    CASES = [
        # (README text, Windows text, refused name or None)
        ("Restore the profile `work`.", "", None),
        ("The program's own profiles `autobackup-1` to `autobackup-3` and `before-switch`.", "", None),
        ("Restore the profile `Work laptop`.", "", "Work laptop"),
        ("The profiles `work`, `home` and `my.old`.", "", "my.old"),
        ('Switch to the profile "Work laptop".', "", "Work laptop"),
        ("`TessarineProfileManager.exe /restore Gaming /settings`", "", None),
        ('`"C:\\Apps\\TessarineProfileManager.exe" /restore "Work laptop"`', "", "Work laptop"),
        ("    TessarineProfileManager.exe /restore \"Work laptop\"", "", "Work laptop"),
        ("```\nTessarineProfileManager.exe /restore work_2\n```", "", "work_2"),
        ("`/restore` without a name opens the window; so does `/restore \"\" /settings`.", "", None),
        ("", '  "C:\\Apps\\TessarineProfileManager.exe" /restore "Work laptop"\n', "Work laptop"),
        ("", "  TessarineProfileManager.exe /restore before-switch\n", None),
        ("Name the shortcut (for example \"Tessarine - work\").", "", None),
        ("Name the shortcut (for example \"Tessarine: work\").", "", "Tessarine: work"),
    ]

    def test_example_names(self):
        for readme, windows_text, refused in self.CASES:
            with self.subTest(readme=readme, windows_text=windows_text):
                self.assertFindsOnly(faults_of(readme, windows_text or "Nothing here.\n"),
                                     None if refused is None else f'"{refused}"')


class NameFilterTest(unittest.TestCase):
    # The name dialog's key filter, as the program's Edit1KeyPress has it.
    CASES = [
        ("work", True), ("Work-2", True), ("autobackup-3", True), ("before-switch", True), ("0", True),
        ("", False), ("Work laptop", False), ("work_2", False), ("work.", False), ("caf\u00e9", False),
        ("\uff57ork", False),  # a full-width letter is a letter, but not one the filter lets through
    ]

    def test_name_filter(self):
        for name, typed in self.CASES:
            with self.subTest(name=name):
                self.assertEqual(check_docs.can_be_typed_as_profile_name(name), typed)


if __name__ == "__main__":
    unittest.main()
