#!/usr/bin/env bash
# Runs the full-disk tests of the profiles test program on a small tmpfs of
# their own, which Wine reaches through its Z: drive. Mounting needs root.
# Where it is refused the tests report themselves skipped with the reason,
# but not as root nor on CI (CI set, as CI services set it): there the mount
# is meant to work, and a refused one fails the tests, so that CTest cannot
# report them passed without having filled a disk.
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
  required= outcome=skipped
  if [ "$(id -u)" = 0 ] || { [ -n "${CI:-}" ] && [ "$CI" != false ]; }; then
    required=1 outcome="failed (as root or on CI the small disk is required)"
  fi
  echo "Full-disk tests $outcome: mounting a tmpfs was refused (${reason:-no reason given})"
  TPM_FULL_DISK_REFUSED="mounting a tmpfs was refused: ${reason:-no reason given}" TPM_FULL_DISK_REQUIRED="$required" \
    "$wine_program" "$test_program" --gtest_filter="$filter" --gtest_color=no
  result=$?
  if [ -n "$required" ] && [ "$result" = 0 ]; then result=1; fi
fi
rmdir "$mount_point"
exit "$result"
