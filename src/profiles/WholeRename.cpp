#include "profiles/WholeRename.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "common/FileNames.h"
#include "common/Text.h"
#include "common/UniqueHandle.h"
#include "profiles/Disk.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"
#include "profiles/RenameJournal.h"

namespace {
// What the record holds: the names before and after, and for a change of
// case the name of ours the folders go by in between (empty otherwise).
struct RenamePlan {
    std::wstring from;
    std::wstring to;
    std::wstring between;
};

std::wstring RecordPath(const DockFolder& dock) { return dock.Written() + std::wstring(kRenameRecordName); }

// One name a line; no file name holds a line break.
std::string RecordText(const RenamePlan& plan) {
    return Utf8FromWide(plan.from + L'\n' + plan.to + L'\n' + plan.between);
}

// Nothing for a text that is no record of ours: a record never names
// anything but folders directly under "profiles".
std::optional<RenamePlan> PlanOf(const std::string& text) {
    const std::wstring wide = WideFromUtf8(text);
    const std::size_t first = wide.find(L'\n');
    const std::size_t second = first == std::wstring::npos ? first : wide.find(L'\n', first + 1);
    if (second == std::wstring::npos) return std::nullopt;
    RenamePlan plan{wide.substr(0, first), wide.substr(first + 1, second - first - 1), wide.substr(second + 1)};
    if (!IsProfileFolderName(plan.from) || !IsProfileFolderName(plan.to)) return std::nullopt;
    if (plan.between.empty() ? SameFileName(plan.from, plan.to)
                             : !IsTemporaryCopyOf(plan.between, plan.to) || !SameFileName(plan.from, plan.to))
        return std::nullopt;
    return plan;
}

// Opened for a moment only, with every sharing, so that a scanner reading
// the record makes us wait for nothing.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteRecord(const DockFolder& dock, const RenamePlan& plan) {
    const std::string bytes = RecordText(plan);
    // In place before the first folder is renamed, flushed, by one rename:
    // a cut finds the whole record or none, and with none nothing was renamed.
    return WriteFileInPlace(
        RecordPath(dock),
        [&](const std::wstring& temporary) {
            const UniqueFileHandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                                      TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
            DWORD written = 0;
            return file && ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                   written == bytes.size();
        },
        ExistingFile::Replace);
}

// The record's bytes; nothing when it cannot be read.
std::optional<std::string> ReadRecord(const std::wstring& path) {
    const UniqueFileHandle file(
        ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    std::string bytes(4 * MAX_PATH * 3, '\0');
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return std::nullopt;
    bytes.resize(read);
    return bytes;
}

void RemoveRecord(const DockFolder& dock) {
    // One that stays is found by the next start with every folder agreeing,
    // and goes then.
    const CleanUpTries cleanUp;
    DeleteFileOnDisk(RecordPath(dock));
}

// Renames the profile folder from in profiles to `to`; where only the case
// differs, by between.
bool RenameFolder(RenameJournal& journal, const std::wstring& profiles, std::wstring_view from, std::wstring_view to,
                  const std::wstring& between) {
    const std::wstring source = LiteralPath(profiles + std::wstring(from));
    const std::wstring target = LiteralPath(profiles + std::wstring(to));
    if (!SameFileName(from, to)) return journal.Move(source, target);
    const std::wstring middle = LiteralPath(profiles + between);
    return journal.Move(source, middle) && journal.Move(middle, target);
}

// A path as the user knows it, without the literal form's prefix.
std::wstring ShownPath(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

std::wstring UndoRefusedText(const RenameStep& step) {
    return L"Could not take the rename back! " + Quoted(ShownPath(step.to)) + L" should be " +
           Quoted(ShownPath(step.from)) + L" again; the next start of the program puts it right.";
}

// The name, as spelt on disk, under which profiles holds the profile of
// plan now: from, to or the name in between; nothing when it holds none.
std::optional<std::wstring> NameHeldIn(const std::wstring& profiles, const RenamePlan& plan) {
    std::optional<std::wstring> held;
    ForEachEntry(profiles, [&](const FolderEntry& entry) {
        if (entry.IsFolder() && (SameFileName(entry.name, plan.from) || SameFileName(entry.name, plan.to) ||
                                 (!plan.between.empty() && entry.name == plan.between)))
            held = std::wstring(entry.name);
        return !held;
    });
    return held;
}

// After a change of case only the spelling tells the old name from the new.
bool IsAt(std::wstring_view held, std::wstring_view name, const RenamePlan& plan) {
    return plan.between.empty() ? SameFileName(held, name) : held == name;
}

bool AllAt(const std::vector<std::wstring>& folders, const RenamePlan& plan, std::wstring_view name) {
    for (const std::wstring& profiles : folders)
        if (const auto held = NameHeldIn(profiles, plan); held && !IsAt(*held, name, plan)) return false;
    return true;
}

// Renames the profile to name in every folder where it has another; goes on
// past a folder that refuses, so that the others agree at least.
bool BringTo(const std::vector<std::wstring>& folders, const RenamePlan& plan, std::wstring_view name) {
    bool whole = true;
    for (const std::wstring& profiles : folders) {
        const auto held = NameHeldIn(profiles, plan);
        if (!held || IsAt(*held, name, plan)) continue;
        // Never taken back: each step leaves a name that this record knows.
        RenameJournal steps;
        whole = RenameFolder(steps, profiles, *held, name, plan.between) && whole;
    }
    return whole;
}
}  // namespace

bool RenameEverywhere(const DockFolder& dock, std::wstring_view from, std::wstring_view to, StatusSink& status) {
    const std::vector<std::wstring> folders = FoldersHolding(dock, from);
    if (folders.empty()) return false;
    const RenamePlan plan{std::wstring(from), std::wstring(to),
                          SameFileName(from, to) ? TemporaryNameFor(to, ::GetCurrentProcessId()) : std::wstring()};
    if (!WriteRecord(dock, plan)) return false;
    RenameJournal journal;
    for (const std::wstring& profiles : folders) {
        if (RenameFolder(journal, profiles, from, to, plan.between)) continue;
        const std::vector<RenameStep> stuck = journal.Undo();
        for (const RenameStep& step : stuck) status.StatusError(UndoRefusedText(step));
        if (stuck.empty()) RemoveRecord(dock);
        return false;
    }
    RemoveRecord(dock);
    return true;
}

bool SettleCutOffRename(const DockFolder& dock) {
    const std::wstring record = RecordPath(dock);
    if (!Exists(record)) return true;
    const std::optional<std::string> text = ReadRecord(record);
    if (!text) return false;
    const std::optional<RenamePlan> plan = PlanOf(*text);
    if (plan) {
        std::vector<std::wstring> folders = dock.AllProfiles();
        // A rename done all through stays done: only the note that it was
        // had not been removed. Any other is taken back where it can be.
        if (!AllAt(folders, *plan, plan->to) && !BringTo(folders, *plan, plan->from) &&
            !BringTo(folders, *plan, plan->to))
            return false;
    }
    RemoveRecord(dock);
    return !Exists(record);
}
