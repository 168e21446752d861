#!/usr/bin/env bash
# Runs the full-disk tests of the profiles test program on a small tmpfs of
# their own, which Wine reaches through its Z: drive. Mounting needs root; where
# it is refused the tests report themselves skipped with the reason.
# Usage: full-disk.sh <wine> <test program> [gtest filter] [tmpfs size]
# (by default the FullDisk tests on 512k).
set -u
wine_program="$1"
test_program="$2"
filter="${3:-FullDisk.*}"
size="${4:-512k}"
mount_point="$(mktemp -d "${TMPDIR:-/tmp}/tpm-full-disk.XXXXXX")"

if reason="$(mount -t tmpfs -o size=$size tmpfs "$mount_point" 2>&1)"; then
  TPM_FULL_DISK_FOLDER="Z:${mount_point//\//\\}" "$wine_program" "$test_program" --gtest_filter="$filter" --gtest_color=no
  result=$?
  umount "$mount_point" || umount -l "$mount_point"
else
  echo "Full-disk tests skipped: mounting a tmpfs was refused (${reason:-no reason given})"
  TPM_FULL_DISK_REFUSED="mounting a tmpfs was refused: ${reason:-no reason given}" \
    "$wine_program" "$test_program" --gtest_filter="$filter" --gtest_color=no
  result=$?
fi
rmdir "$mount_point"
exit "$result"
