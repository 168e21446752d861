#!/usr/bin/env bash
# The archive tests: make_archives.py makes archives as other programs make
# them, the test program reads them and writes one of its own, and
# check_ours.py hands that one to Python's zipfile and to unzip.
# Usage: run.sh FOLDER EMULATOR TEST_PROGRAM
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
folder="$1"
shift
rm -rf "$folder"
mkdir -p "$folder"
python3 "$here/make_archives.py" "$folder"
# Wine's drive Z: is the machine's root.
export TPM_ARCHIVE_FIXTURES="Z:${folder//\//\\}"
bash "$here/../own-output.sh" "$@" --gtest_color=no
python3 "$here/check_ours.py" "$folder"
