/*
 * Collects what went wrong while files were kept and turns each failure into a sentence for the
 * user. The two Note functions read the thread's last error before doing anything else and add a
 * record to the run's list, which takes no more once a missing or unwritable folder is in it. The
 * text functions later build the sentence from the step and path, with the reason chosen by error
 * number and the system's own wording for errors not listed here.
 */
#include "profiles/KeepFailure.h"

#include <utility>

#include "common/Text.h"
#include "profiles/Disk.h"

namespace {
// The bytes in path: a file's size, or all the files' in a folder.
ULONGLONG BytesIn(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // What cannot be read counts as 0 bytes, so the sum may come out too small but never stops the
    // failure from being noted.
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    ULONGLONG bytes = 0;
    ForEachEntry(path, [&](const FolderEntry& entry) {
        // Links and junctions are not followed: their files lie elsewhere, and one that points
        // back to a parent folder would make this recursion endless.
        if (!(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            bytes += BytesIn(path + L'\\' + std::wstring(entry.name));
        return true;
    });
    return bytes;
}

// Whether the disk of path (a file or folder, existing or not) has less
// room than bytes.
bool TooLittleRoom(const std::wstring& path, ULONGLONG bytes) {
    std::wstring folder = path;
    ULARGE_INTEGER free{};
    // The nearest folder that exists: a folder that was never made has no
    // free space to ask for.
    while (!::GetDiskFreeSpaceExW(folder.c_str(), &free, nullptr, nullptr)) {
        // Cuts one name off the end at each turn: D:\x\y, then D:\x, then D:. When no separator is
        // left the room is unknown, and the answer is false so that a full disk is not claimed
        // without a figure.
        const auto separator = folder.find_last_of(L"\\/");
        if (separator == std::wstring::npos) return false;
        folder.resize(separator);
    }
    return free.QuadPart < bytes;
}

// The system's own words for an error we have none of our own for.
std::wstring SystemText(DWORD error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function stores a pointer to its own buffer in text, hence the cast
    // and the LocalFree. IGNORE_INSERTS is needed because no arguments are passed for placeholders
    // in the message. On failure text stays null and length is 0, which gives empty words.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring words(text ? text : L"", length);
    if (text) ::LocalFree(text);
    // The line break and full stop at the end go, because the words are put in brackets in the
    // middle of a sentence.
    while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L'.' ||
                              words.back() == L' '))
        words.pop_back();
    return words;
}
}  // namespace

void KeepFailures::Add(KeepFailure failure) {
    // Tested before the flag is set, so the folder failure itself is still recorded and only those
    // after it are dropped.
    if (folderMissing_) return;
    folderMissing_ =
        failure.step == KeepFailure::Step::FolderNotMade || failure.step == KeepFailure::Step::NothingWritten;
    failures_.push_back(std::move(failure));
}

void NoteLastError(KeepFailures* failures, KeepFailure::Step step, const std::wstring& path) {
    // Read before the record is built, since copying path allocates memory and may change the last
    // error.
    const DWORD error = ::GetLastError();
    if (failures) failures->Add({step, path, error});
}

void NoteCopyFailure(KeepFailures* failures, KeepFailure::Step step, const std::wstring& source,
                     const std::wstring& destination) {
    DWORD error = ::GetLastError();
    if (!failures) return;
    // The sizes are measured only when the copy left no error. If there is room enough, the error
    // stays ERROR_SUCCESS and the user reads that Windows did not say why.
    if (error == ERROR_SUCCESS && TooLittleRoom(destination, BytesIn(source))) error = ERROR_DISK_FULL;
    failures->Add({step, source, error});
}

std::wstring WhyRefused(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS:
        return L"Windows did not say why";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return L"another program holds it open (a virus scanner or a sync client, say)";
    // A folder that may not be written and a file or folder another program
    // holds give the same error; only the user can tell which it is.
    case ERROR_ACCESS_DENIED:
        return L"Windows refused access to it: another program may hold it (or a file in it) open, or writing in "
               L"that folder is not allowed";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return L"the disk is full";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return L"it is not there";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return L"a file of that name is in its place";
    case ERROR_WRITE_PROTECT:
        return L"the disk is write-protected";
    case ERROR_FILENAME_EXCED_RANGE:
        return L"its path is too long";
    default: {
        const std::wstring words = SystemText(error);
        return L"Windows error " + std::to_wstring(error) + (words.empty() ? L"" : L" (" + words + L")");
    }
    }
}

std::wstring WritingRefusedText(std::wstring_view folder) {
    if (folder.ends_with(L'\\')) folder.remove_suffix(1);
    return L"Windows does not let this program write in the folder " + Quoted(folder) + L".";
}

std::wstring KeepFailureText(const KeepFailure& failure) {
    const std::wstring named = Quoted(failure.path);
    std::wstring done;
    switch (failure.step) {
    case KeepFailure::Step::FolderNotMade: done = L"The folder " + named + L" could not be made"; break;
    case KeepFailure::Step::NothingWritten: done = L"Nothing could be written in the folder " + named; break;
    case KeepFailure::Step::FileNotCopied: done = L"The file " + named + L" could not be copied"; break;
    case KeepFailure::Step::FolderNotCopied: done = L"The folder " + named + L" could not be copied"; break;
    case KeepFailure::Step::FolderNotRenamed: done = L"The folder " + named + L" could not be moved on"; break;
    case KeepFailure::Step::EarlierChangePending:
        // Returns at once, as this sentence is complete and the error number has no part in it.
        return L"In the folder " + named + L" an earlier change of the program could not be finished yet, so "
               L"nothing was moved on.";
    }
    return done + L": " + WhyRefused(failure.error) + L".";
}
