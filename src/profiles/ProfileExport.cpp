/*
 * Writes a saved profile into one zip archive: a manifest, the profile's own files and the
 * pictures its dock files name. ExportToFile is the way in from a command line: it checks the
 * arguments, makes the file's path full, takes the folder's turn and shows a failure as a single
 * message. ExportProfile does the work. It first gathers files and pictures, because the manifest
 * lists the pictures and is the archive's first entry, and then writes through a temporary file.
 * PlacesOfThisPc supplies the folders the manifest records, by which another PC can make the paths
 * fit.
 */
#include "profiles/ProfileExport.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <array>

#include "archive/ZipWriter.h"
#include "common/FileNames.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "common/UniqueHandle.h"
#include "profiles/CollectingStatus.h"
#include "profiles/Disk.h"
#include "profiles/DockFilePaths.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileList.h"
#include "profiles/ProfileName.h"

namespace {
constexpr std::array<std::wstring_view, 6> kPictureExtensions = {L".png", L".ico", L".bmp", L".jpg", L".jpeg", L".gif"};
// Kinds whose bytes are packed already: deflate would only spend time.
constexpr std::array<std::wstring_view, 4> kPackedPictureExtensions = {L".png", L".jpg", L".jpeg", L".gif"};

// The dot counts only after the last separator, so "C:\my.dock\icon" has no extension. The result
// keeps its dot and is a view into path, valid no longer than path's text.
std::wstring_view ExtensionOf(std::wstring_view path) {
    const size_t dot = path.rfind(L'.');
    const size_t separator = path.find_last_of(L"\\/");
    if (dot == std::wstring_view::npos || (separator != std::wstring_view::npos && dot < separator)) return {};
    return path.substr(dot);
}

bool HasExtensionIn(std::wstring_view path, const auto& extensions) {
    const std::wstring_view extension = ExtensionOf(path);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::wstring_view known) { return SameFileName(extension, known); });
}

// A path whose attributes cannot be read, for whatever reason, counts as no file.
bool IsFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Every file under folder, by its path inside it with "/" between folders.
void FilesUnder(const std::wstring& folder, const std::wstring& inside, std::vector<std::wstring>& files) {
    // Subfolders are noted first and walked once the enumeration has ended, so a folder's own
    // files come before those below it. A file "a.png" in "icons" is listed as "icons/a.png"; an
    // empty folder leaves no trace in the list.
    std::vector<std::wstring> subfolders;
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        if (entry.IsFolder())
            subfolders.emplace_back(entry.name);
        else
            files.push_back(inside + std::wstring(entry.name));
        return true;
    });
    for (const std::wstring& subfolder : subfolders) FilesUnder(folder + L'\\' + subfolder, inside + subfolder + L'/', files);
}

std::wstring UtcNowText() {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    wchar_t text[32];
    swprintf(text, 32, L"%04u-%02u-%02uT%02u:%02u:%02uZ", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
             now.wSecond);
    return text;
}

}  // namespace

// A folder that Windows does not give is left out rather than listed empty, so the manifest has no
// place of that kind.
Places PlacesOfThisPc(const DockFolder& dock) {
    Places places{{PlaceKind::Dock, WithoutTrailingSeparator(dock.Program())}};
    const std::array<std::pair<PlaceKind, const KNOWNFOLDERID*>, 8> known = {{
        {PlaceKind::UserProfile, &FOLDERID_Profile},
        {PlaceKind::AppData, &FOLDERID_RoamingAppData},
        {PlaceKind::LocalAppData, &FOLDERID_LocalAppData},
        {PlaceKind::Documents, &FOLDERID_Documents},
        {PlaceKind::Pictures, &FOLDERID_Pictures},
        {PlaceKind::Desktop, &FOLDERID_Desktop},
        {PlaceKind::ProgramFiles, &FOLDERID_ProgramFiles},
        {PlaceKind::ProgramFilesX86, &FOLDERID_ProgramFilesX86},
    }};
    for (const auto& [kind, id] : known)
        if (std::wstring folder = KnownFolderPath(*id); !folder.empty()) places.push_back({kind, std::move(folder)});
    return places;
}

// A variable is expanded only where the path begins with one. What is then still not a full path
// is taken from the dock's program folder, whose path ends in a separator: "Icons\a.png" becomes
// "C:\Dock\Icons\a.png" for a dock in "C:\Dock\".
std::wstring WherePathLeads(std::wstring_view path, const DockFolder& dock) {
    std::wstring full = path.starts_with(L'%') ? WithVariablesExpanded(std::wstring(path)) : std::wstring(path);
    return IsFullPath(full) ? full : dock.Program() + full;
}

bool IsPictureFile(std::wstring_view path) { return HasExtensionIn(path, kPictureExtensions); }

bool ExportProfile(const DockFolder& dock, std::wstring_view name, const std::wstring& archive, const Places& places,
                   StatusSink& status) {
    auto fail = [&](const std::wstring& why) {
        status.StatusError(L"Export of " + QuotedName(name) + L" failed: " + why);
        return false;
    };
    if (!IsListedProfile(dock, name)) return fail(L"there is no such profile.");
    const std::wstring folder = dock.SavedProfile(name);
    std::vector<std::wstring> files;
    FilesUnder(folder, L"", files);

    // The pictures are still empty here and are filled in by the loop below, before ManifestText
    // is called.
    ExportManifest manifest{1, L"" TPM_PROGRAM_VERSION, UtcNowText(), std::wstring(name), places, {}};
    int missing = 0;
    for (std::wstring_view file : kProfileFileSet) {
        const std::wstring saved = folder + L'\\' + std::wstring(file);
        if (!IsFile(saved)) continue;
        for (const std::wstring& path : PathsNamedIn(saved, dock.Program()).paths) {
            if (!IsPictureFile(path)) continue;
            const std::wstring leads = WherePathLeads(path, dock);
            // Compared by where the paths lead, not as written, so a picture named once relative
            // to the dock and once in full is brought a single time.
            if (std::any_of(manifest.pictures.begin(), manifest.pictures.end(),
                            [&](const BroughtPicture& picture) { return SamePath(picture.from, leads); }))
                continue;
            // A picture that is gone does not stop the export; it is counted for the notice at the
            // end.
            if (!IsFile(leads)) {
                ++missing;
                continue;
            }
            std::wstring extension(ExtensionOf(leads));
            std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
            // The number keeps apart pictures that have the same file name in different folders. A
            // third picture "C:\Art\Logo.PNG" gets the entry "3.png" under the picture folder,
            // while its full path stays in the manifest beside it.
            manifest.pictures.push_back(
                {std::wstring(kPictureEntryFolder) + std::to_wstring(manifest.pictures.size() + 1) + extension, leads});
        }
    }

    // Both are set inside the lambda and read after it: error is the first code that was not
    // success, failedAt the file being worked on at that moment.
    DWORD error = ERROR_SUCCESS;
    std::wstring failedAt;
    const bool written = WriteFileInPlace(
        archive,
        [&](const std::wstring& temporary) {
            // Share mode 0 keeps other programs from opening the half-written archive. The handle
            // closes when the lambda returns, so it no longer holds the temporary file when
            // WriteFileInPlace goes on.
            UniqueFileHandle file(::CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file) {
                error = ::GetLastError();
                return false;
            }
            ZipWriter writer(file.get());
            error = writer.AddBytes(kManifestEntry, ManifestText(manifest), ZipMethod::Deflated);
            // The test of error in each loop's condition stops at the first failure, which also
            // keeps failedAt on the file that caused it.
            for (size_t i = 0; error == ERROR_SUCCESS && i < files.size(); ++i) {
                std::wstring source = folder + L'\\' + files[i];
                // Entry names use "/", the disk's paths "\".
                std::replace(source.begin(), source.end(), L'/', L'\\');
                failedAt = source;
                error = writer.AddFile(std::wstring(kProfileEntryFolder) + files[i], source, ZipMethod::Deflated);
            }
            for (size_t i = 0; error == ERROR_SUCCESS && i < manifest.pictures.size(); ++i) {
                const BroughtPicture& picture = manifest.pictures[i];
                failedAt = picture.from;
                error = writer.AddFile(picture.entry, picture.from,
                                       HasExtensionIn(picture.from, kPackedPictureExtensions) ? ZipMethod::Stored
                                                                                               : ZipMethod::Deflated);
            }
            if (error == ERROR_SUCCESS) {
                failedAt = temporary;
                error = writer.Finish();
            }
            return error == ERROR_SUCCESS;
        },
        ExistingFile::Replace);
    if (!written) {
        // With error still at success the refusal came from outside the lambda, and with failedAt
        // empty it came before the first file was added. Neither has a source file to blame, so
        // the message names the archive.
        const std::wstring where = error == ERROR_SUCCESS || failedAt.empty() ? Quoted(archive) : Quoted(failedAt);
        return fail(where + L": " + SystemErrorText(error == ERROR_SUCCESS ? ::GetLastError() : error));
    }
    status.StatusSuccess(L"Profile " + QuotedName(name) + L" exported to " + Quoted(archive) + L".");
    if (missing > 0)
        status.StatusNotice(std::to_wstring(missing) +
                            (missing == 1 ? L" picture it names was not found on this PC and is not in the archive."
                                          : L" pictures it names were not found on this PC and are not in the archive."));
    return true;
}

ExportResult ExportToFile(const DockFolder& dock, std::wstring_view name, std::wstring_view file, bool understood,
                          StatusSink& status) {
    constexpr wchar_t kNothingWritten[] = L" Nothing was written.";
    // Each refusal up to the turn returns before the disk is written to, which is what the closing
    // sentence tells the user.
    if (!understood || file.empty()) {
        status.ShowMessage(L"The command was not understood: /export takes a profile's name and a file, and "
                           L"nothing after them." + std::wstring(kNothingWritten));
        return ExportResult::NotUnderstood;
    }
    // The name comes from a command line: it must mean one folder directly
    // under "profiles" and nothing outside it.
    if (!IsProfileFolderName(name)) {
        status.ShowMessage(NotAProfileNameText(name) + kNothingWritten);
        return ExportResult::NotUnderstood;
    }
    // 32768 characters hold the longest path Windows takes with its terminator. On success the
    // call returns the length without the terminator, and for a buffer too small the size it
    // needs, so a result not below the buffer's size is a failure.
    std::wstring archive(32768, L'\0');
    const DWORD length = ::GetFullPathNameW(std::wstring(file).c_str(), static_cast<DWORD>(archive.size()),
                                            archive.data(), nullptr);
    if (length == 0 || length >= archive.size()) {
        status.ShowMessage(Quoted(file) + L" is no file's path." + kNothingWritten);
        return ExportResult::NotUnderstood;
    }
    archive.resize(length);

    // Busy or no turn: the turn's own box says so.
    auto result = ExportResult::FolderBusy;
    RunInFolderTurn(dock, status, [&](StatusSink& inTurn) {
        // ExportProfile makes this check as well, but there it would end as NotWritten; made here
        // first, the caller can tell a missing profile from a failed write.
        if (!IsListedProfile(dock, name)) {
            inTurn.ShowMessage(NoSuchProfileText(name) + kNothingWritten);
            result = ExportResult::NoSuchProfile;
            return;
        }
        // Failures are collected rather than shown one by one, then joined with line breaks into
        // one message.
        CollectingStatus collected(inTurn);
        if (ExportProfile(dock, name, archive, PlacesOfThisPc(dock), collected)) {
            result = ExportResult::Exported;
            return;
        }
        std::wstring text;
        for (const std::wstring& failure : collected.failures) text += (text.empty() ? L"" : L"\n") + failure;
        inTurn.ShowMessage(text);
        result = ExportResult::NotWritten;
    });
    return result;
}
