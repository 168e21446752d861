/*
 * Gathers the moves for all folders into one Change and runs it once, so that they succeed or are
 * undone together.
 */
#include "profiles/WholeRename.h"

#include <windows.h>

#include <string>
#include <vector>

#include "common/FileNames.h"
#include "profiles/ChangeJournal.h"
#include "profiles/Disk.h"
#include "profiles/ProfileList.h"

bool RenameEverywhere(const DockFolder& dock, std::wstring_view from, std::wstring_view to, StatusSink& status) {
    const std::optional<std::vector<std::wstring>> folders = FoldersHolding(dock, from);
    if (!folders || folders->empty()) return false;
    const std::wstring before(from), after(to);
    // Empty means a direct rename. From "Work" to "work", each folder gets two moves instead, and
    // their order matters: "Work" to the temporary name, then that to "work".
    const std::wstring between = SameFileName(from, to) ? TemporaryNameFor(to, ::GetCurrentProcessId()) : L"";
    Change rename;
    for (const std::wstring& profiles : *folders) {
        if (between.empty()) {
            rename.moves.push_back({profiles, before, after});
        } else {
            rename.moves.push_back({profiles, before, between});
            rename.moves.push_back({profiles, between, after});
        }
    }
    return RunChange(dock, rename, status) == ChangeOutcome::Done;
}
