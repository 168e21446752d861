/*
 * Checks a requested profile rename, carries it out, then points the desktop shortcuts at the new
 * name. The checks come first, so a refusal leaves folders and shortcuts untouched. Shortcuts are
 * changed only after the folders were renamed, and one that cannot be changed gets its own red
 * line without turning the result into a failure.
 */
#include "profiles/ProfileRename.h"

#include <windows.h>

#include "common/FileNames.h"
#include "common/Text.h"
#include "profiles/ChangeJournal.h"
#include "profiles/Disk.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileShortcuts.h"
#include "profiles/RunTimeError.h"
#include "profiles/WholeRename.h"

namespace {
// Why the new name cannot be had; empty when it can.
std::wstring RefusalOf(const DockFolder& dock, std::wstring_view from, std::wstring_view to) {
    if (!IsValidProfileName(dock, to)) return L"Invalid profile name! Nothing renamed.";
    if (IsProgramsOwnProfileName(to))
        return L"autobackup-1 to autobackup-3 and before-switch are the program's own names! Nothing renamed.";
    // From "Work" to "WORK" the listed profile may be the very one being renamed, so names that
    // are the same to the file system skip this check.
    if (!SameFileName(from, to) && IsListedProfile(dock, to))
        return L"A profile " + QuotedName(to) + L" exists already! Nothing renamed.";
    return {};
}

// With followed at 0 no sentence about the desktop is added; 3 gives "3 desktop shortcuts to it
// follow."
std::wstring RenamedText(std::wstring_view from, std::wstring_view to, int followed) {
    std::wstring text = L"Profile " + QuotedName(from) + L" renamed to " + QuotedName(to) + L".";
    if (followed == 1) text += L" The desktop shortcut to it follows.";
    if (followed > 1) text += L" " + std::to_wstring(followed) + L" desktop shortcuts to it follow.";
    return text + L" Shortcuts elsewhere and scheduled tasks still name " + QuotedName(from) + L".";
}
}  // namespace

RenameResult RenameProfile(const DockFolder& dock, std::wstring_view from, std::wstring_view to,
                           const FollowingShortcuts& shortcuts, StatusSink& status) {
    // Compared exactly, so a change of case goes on to the rename.
    if (from == to) return RenameResult::Unchanged;
    const HeldFileWaits waits;
    try {
        // A change left half done before is put right by the folder's turn
        // first; while one still waits, its folders are not renamed again.
        if (AnyChangePending(dock)) {
            status.StatusError(L"Could not rename profile!");
            return RenameResult::Failed;
        }
        if (const std::wstring refusal = RefusalOf(dock, from, to); !refusal.empty()) {
            status.StatusError(refusal);
            return RenameResult::Refused;
        }
        // An unusable old name stops here, before RenameEverywhere can touch a folder.
        if (!IsProfileFolderName(from) || !RenameEverywhere(dock, from, to, status)) {
            status.StatusError(L"Could not rename profile!");
            return RenameResult::Failed;
        }
        // A shortcut written under its new name counts even when its old file could not be
        // deleted.
        const int followed = MakeShortcutsFollow(shortcuts.folder, shortcuts.program, from, to, status);
        status.StatusSuccess(RenamedText(from, to, followed));
        return RenameResult::Renamed;
    } catch (...) {
        ShowRunTimeError(status);
        status.StatusError(L"Could not rename profile!");
        return RenameResult::Failed;
    }
}
