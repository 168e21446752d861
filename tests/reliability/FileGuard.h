#pragma once
// The checks every fault test ends with: no file is half-written (each one
// holds byte for byte either its old or its new content), nothing appears
// that is neither (no temporary file left behind, nothing created outside
// the place it belongs), and no file nor generation of the automatic backups
// is lost. Every file found lost or mangled is added to the tally.
#include <map>
#include <set>
#include <string>

#include "support/TempDockFolder.h"  // Tree, TreeWithBytes

struct AllowedChanges {
    Tree newContent;                   // files that may hold these bytes afterwards (or appear with them)
    std::set<std::wstring> mayVanish;  // entries that may be gone afterwards
};

// Fails the test for every entry of after that is neither as before nor as
// allowed, and for every entry of before that is gone without leave.
void ExpectOldOrNew(const Tree& before, const Tree& after, const AllowedChanges& allowed = {});

// The profiles folder after one automatic run that had the given live files:
// the generations moved on by one, autobackup-1 holding the live files. A
// generation whose predecessor does not exist keeps what it held.
Tree Rotated(const Tree& profilesBefore, const std::map<std::wstring, std::string>& liveFiles);

// After an automatic run that met a fault: either the run did not happen at
// all (every generation as before) or it happened whole (Rotated); never
// anything between, and no generation that should still exist is lost.
// Anything else fails the test, stray files included, and each file of a
// generation that should survive but does not is counted as lost. Returns
// true when the run happened whole.
bool ExpectWholeRunOrNone(const Tree& profilesBefore, const Tree& profilesAfter,
                          const std::map<std::wstring, std::string>& liveFiles);
