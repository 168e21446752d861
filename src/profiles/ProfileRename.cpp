#include "profiles/ProfileRename.h"

#include <windows.h>

#include <vector>

#include "common/FileNames.h"
#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ProfileShortcuts.h"
#include "profiles/RunTimeError.h"

namespace {
// Why the new name cannot be had; empty when it can.
std::wstring RefusalOf(const DockFolder& dock, std::wstring_view from, std::wstring_view to) {
    if (!IsValidProfileName(dock, to)) return L"Invalid profile name! Nothing renamed.";
    if (IsProgramsOwnProfileName(to))
        return L"autobackup-1 to autobackup-3 and before-switch are the program's own names! Nothing renamed.";
    if (!SameFileName(from, to) && IsListedProfile(dock, to))
        return L"A profile " + Quoted(to) + L" exists already! Nothing renamed.";
    return {};
}

// Renames one profile folder. A name that changes in case only is the same
// folder to Windows, which may keep its old spelling (Wine does): it goes by
// a name of ours in between. Cut off there, the profile is listed under
// that name, with every file.
bool RenameFolder(RenameJournal& journal, const std::wstring& profiles, std::wstring_view from,
                  std::wstring_view to) {
    const std::wstring source = LiteralPath(profiles + std::wstring(from));
    const std::wstring target = LiteralPath(profiles + std::wstring(to));
    if (!SameFileName(from, to)) return journal.Move(source, target);
    const std::wstring between = LiteralPath(profiles + TemporaryNameFor(to, ::GetCurrentProcessId()));
    return journal.Move(source, between) && journal.Move(between, target);
}

bool RenameEverywhere(const DockFolder& dock, std::wstring_view from, std::wstring_view to) {
    const std::vector<std::wstring> folders = dock.AllProfiles();
    RenameJournal journal;
    bool renamed = false;
    // The program folder's copy first: it is the one that may be refused
    // (no rights there), and then the per-user copy keeps its name too.
    for (auto profiles = folders.rbegin(); profiles != folders.rend(); ++profiles) {
        if (!HoldsProfile(*profiles, from)) continue;
        if (!RenameFolder(journal, *profiles, from, to)) {
            journal.Undo();
            return false;
        }
        renamed = true;
    }
    return renamed;
}

std::wstring RenamedText(std::wstring_view from, std::wstring_view to, int followed) {
    std::wstring text = L"Profile " + Quoted(from) + L" renamed to " + Quoted(to) + L".";
    if (followed == 1) text += L" The desktop shortcut to it follows.";
    if (followed > 1) text += L" " + std::to_wstring(followed) + L" desktop shortcuts to it follow.";
    return text + L" Shortcuts elsewhere and scheduled tasks still name " + Quoted(from) + L".";
}
}  // namespace

RenameResult RenameProfile(const DockFolder& dock, std::wstring_view from, std::wstring_view to,
                           const FollowingShortcuts& shortcuts, StatusSink& status) {
    if (from == to) return RenameResult::Unchanged;
    const HeldFileWaits waits;
    try {
        if (const std::wstring refusal = RefusalOf(dock, from, to); !refusal.empty()) {
            status.StatusError(refusal);
            return RenameResult::Refused;
        }
        if (!IsProfileFolderName(from) || !RenameEverywhere(dock, from, to)) {
            status.StatusError(L"Could not rename profile!");
            return RenameResult::Failed;
        }
        const int followed = MakeShortcutsFollow(shortcuts.folder, shortcuts.program, from, to, status);
        status.StatusSuccess(RenamedText(from, to, followed));
        return RenameResult::Renamed;
    } catch (...) {
        ShowRunTimeError(status);
        status.StatusError(L"Could not rename profile!");
        return RenameResult::Failed;
    }
}
