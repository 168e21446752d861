#include "profiles/ProfileSwitch.h"

#include <string>
#include <vector>

#include "common/Text.h"
#include "profiles/AutoBackup.h"
#include "profiles/BeforeSwitch.h"
#include "profiles/CollectingStatus.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/KeptRestore.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"
#include "profiles/RunTimeError.h"

static_assert(static_cast<int>(SwitchResult::DockNotStarted) == kDockNotStartedExitCode,
              "a dock that could not be started ends every windowless run with one code");

namespace {
// "A", "A or B", "A, B or C".
std::wstring ListedWithOr(const std::vector<std::wstring_view>& items) {
    std::wstring text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? L" or " : L", ";
        text += items[i];
    }
    return text;
}

std::vector<std::wstring_view> MissingFiles(const DockFolder& dock, std::wstring_view name, RestoreScope scope) {
    std::vector<std::wstring_view> missing;
    for (auto file : kProfileFileSet)
        if (scope.Includes(file) && !Exists(dock.SavedFile(name, file))) missing.push_back(file);
    return missing;
}

constexpr wchar_t kNothingChanged[] = L" Nothing was changed.";
constexpr wchar_t kNotStarted[] = L"\nTessarine could not be started. Please start it yourself.";
constexpr wchar_t kNotStartedAgain[] = L"\nTessarine could not be started again. Please start it yourself.";
// After the lines of files that could not be copied, when one of them was
// held by another program for all the time the switch could wait.
constexpr wchar_t kHeldByAnother[] = L"\nAnother program (a virus scanner or a sync client, say) kept a file open. "
                                     L"Trying again in a moment usually works.";

SwitchResult SwitchInTurn(const DockFolder& dock, std::wstring_view name, std::optional<RestoreScope> scope,
                          DockControl& control, StatusSink& status) {
    const HeldFileWaits waits;
    auto heldAdvice = [&] { return waits.FileStayedHeld() ? kHeldByAnother : L""; };
    CollectingStatus collected(status);
    bool dockClosed = false;
    bool dockStarted = false;
    // Whether the dock did start; a dock that could not be started is told,
    // or the user would be left without one and no word.
    auto startDock = [&] {
        dockStarted = true;
        return control.StartDock();
    };
    try {
        // Everything that can be known of the profile is checked before the
        // dock is asked to close: a refused switch leaves the user's dock
        // running as it was.
        if (!scope) {
            status.ShowMessage(L"The command was not understood: only /settings or /items may follow the profile's "
                               L"name." + std::wstring(kNothingChanged));
            return SwitchResult::NotUnderstood;
        }
        // The name comes from a command line, not from the list: it must
        // mean one folder directly under "profiles" and nothing outside it.
        if (!IsProfileFolderName(name)) {
            status.ShowMessage(NotAProfileNameText(name) + kNothingChanged);
            return SwitchResult::NotUnderstood;
        }
        // A keep cut off between its renames may have left the earlier
        // "before-switch" under a name of ours: it is back before the list
        // is read, so that switching back to it finds it.
        ClearKeepLeftovers(dock);
        ClearCutOffWork(dock);
        if (!IsListedProfile(dock, name)) {
            status.ShowMessage(NoSuchProfileText(name) + kNothingChanged);
            return SwitchResult::NoSuchProfile;
        }
        if (const auto missing = MissingFiles(dock, name, *scope); !missing.empty()) {
            status.ShowMessage(L"The profile " + QuotedName(name) + L" is incomplete: it has no " +
                               ListedWithOr(missing) + L"." + kNothingChanged);
            return SwitchResult::IncompleteProfile;
        }

        const ClosedDocks closed = control.CloseDock();
        dockClosed = closed.anyEnded;
        // Running it as administrator too would be no advice: under Program
        // Files an elevated dock reads its own folder, not the per-user copy.
        if (closed.refusedAsElevated) {
            status.ShowMessage(L"Tessarine runs as administrator, so this program cannot ask it to close. "
                               L"Close Tessarine, then try again.");
            return SwitchResult::DockStillRunning;
        }
        // A dock of this folder that did not end, which the close step knows
        // by its path, or any the usual detection finds, as for the window's
        // restore (one of another folder counts too): each may write its
        // files over the restored ones.
        if (closed.anyStillRunning || control.IsDockRunning()) {
            const bool restarted = !dockClosed || startDock();
            status.ShowMessage(L"Tessarine is still running, so the profile " + QuotedName(name) +
                               L" was not restored. Please close Tessarine, then try again." +
                               (restarted ? L"" : kNotStartedAgain));
            return restarted ? SwitchResult::DockStillRunning : SwitchResult::DockNotStarted;
        }

        // The dock has written its files as it closed: this is the state the
        // restore would overwrite, kept before anything is restored.
        const KeptRestore done = KeepThenRestore(dock, name, *scope, collected);
        if (done.kept == KeepResult::Failed) {
            startDock();
            std::wstring text = NotKeptText(name) + L":";
            for (const std::wstring& failure : collected.failures) text += L"\n" + failure;
            status.ShowMessage(text + L"\nNothing was restored, and Tessarine has been started." + heldAdvice());
            return SwitchResult::NotKept;
        }

        const bool restored = done.restored;
        // Started also after a failed restore, as the window's restore does:
        // the user is never left without a dock.
        const bool started = startDock();
        if (restored && started) return SwitchResult::Switched;
        std::wstring text;
        if (restored) {
            text = L"The profile " + QuotedName(name) + L" was restored.";
        } else {
            text = L"The profile " + QuotedName(name) + L" was not restored completely:";
            for (const std::wstring& failure : collected.failures) text += L"\n" + failure;
        }
        status.ShowMessage(text + (started ? L"\nTessarine has been started." : kNotStarted) + heldAdvice());
        return started ? SwitchResult::RestoreFailed : SwitchResult::DockNotStarted;
    } catch (...) {
        std::wstring text = L"The profile " + QuotedName(name) + L" could not be restored: " + RunTimeErrorText();
        if (dockClosed && !dockStarted) text += startDock() ? L"\nTessarine has been started again." : kNotStartedAgain;
        status.ShowMessage(text);
        return SwitchResult::UnexpectedError;
    }
}
}  // namespace

SwitchResult SwitchToProfile(const DockFolder& dock, std::wstring_view name, std::optional<RestoreScope> scope,
                             DockControl& control, StatusSink& status) {
    // From the checks to the dock start: a second switch waits, then closes
    // the dock that the first one started, restores again and starts it once.
    auto result = SwitchResult::FolderBusy;
    RunInFolderTurn(dock, status,
                    [&](StatusSink& inTurn) { result = SwitchInTurn(dock, name, scope, control, inTurn); });
    return result;
}
