/*
 * Move notes a rename only after the disk has done it, so Undo never reverses a step that did not
 * happen.
 */
#include "profiles/RenameJournal.h"

#include "profiles/Disk.h"

bool RenameJournal::Move(const std::wstring& from, const std::wstring& to) {
    if (!RenameOnDisk(from, to)) return false;
    done_.push_back({from, to});
    return true;
}

std::vector<RenameStep> RenameJournal::Undo() {
    std::vector<RenameStep> stuck;
    // Backwards, so that a chain a to b, b to c unwinds through b.
    for (auto step = done_.rbegin(); step != done_.rend(); ++step) {
        const CleanUpTries cleanUp;
        if (!RenameOnDisk(step->to, step->from)) stuck.push_back(*step);
    }
    done_.clear();
    return stuck;
}
