#include "profiles/Disk.h"

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "common/Shell.h"
#include "common/UniqueHandle.h"

namespace {
DiskCalls& Calls() {
    static DiskCalls calls = DiskCalls::System();
    return calls;
}

bool Patiently(const std::function<bool()>& call, const std::function<bool(DWORD)>& final = {}) {
    return TryWhileHeld(call, final, Calls());
}

// Access denied that no waiting mends: path is read-only, or a folder where
// a file is meant (or a file where a folder is).
bool DeniedForGood(const std::wstring& path, DWORD error, bool folderMeant) {
    if (error != ERROR_ACCESS_DENIED) return false;
    const DWORD attributes = Calls().getAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           ((attributes & FILE_ATTRIBUTE_READONLY) || ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folderMeant);
}

UniqueFileHandle OpenPatiently(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    // Nobody can hold a file that does not exist yet: a new one refused is a
    // folder that may not be written, which no wait mends.
    const bool newFile = disposition == CREATE_NEW;
    UniqueFileHandle handle;
    Patiently(
        [&] {
            handle.reset(Calls().openFile(path.c_str(), access, share, disposition, flags));
            return static_cast<bool>(handle);
        },
        [&](DWORD error) { return (newFile && error == ERROR_ACCESS_DENIED) || DeniedForGood(path, error, false); });
    return handle;
}

// Opened for copying its bytes: others may read it meanwhile, nobody may
// write it, so that no half-written state is read.
UniqueFileHandle OpenToRead(const std::wstring& path) {
    return OpenPatiently(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
}

bool RemoveFolderOnDisk(const std::wstring& folder) {
    return Patiently([&] { return Calls().removeFolder(folder.c_str()) != FALSE; },
                     [&](DWORD error) { return DeniedForGood(folder, error, true); });
}

constexpr std::wstring_view kTemporaryMark = L".~";
constexpr std::wstring_view kTemporaryEnd = L".partial";
constexpr std::size_t kTagDigits = 8;

// folder, a separator unless it ends in one, and name.
std::wstring JoinPath(const std::wstring& folder, std::wstring_view name) {
    const bool endsInSeparator = !folder.empty() && (folder.back() == L'\\' || folder.back() == L'/');
    return folder + (endsInSeparator ? L"" : L"\\") + std::wstring(name);
}

std::wstring FolderOf(const std::wstring& path) {
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring FileNameOf(const std::wstring& path) {
    const auto at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

// Creates a temporary file of our own beside the destination; CREATE_NEW
// makes sure we never write into a file someone else holds.
UniqueFileHandle CreateTemporaryBeside(const std::wstring& to, std::wstring& temporaryPath) {
    const std::wstring folder = FolderOf(to);
    const std::wstring file = FileNameOf(to);
    unsigned tag = ::GetCurrentProcessId() * 2654435761u ^ ::GetTickCount();
    for (int attempt = 0; attempt < 16; ++attempt, tag = tag * 1103515245u + 12345u) {
        temporaryPath = folder + TemporaryNameFor(file, tag);
        UniqueFileHandle handle = OpenPatiently(temporaryPath, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (!handle && ::GetLastError() == ERROR_ACCESS_DENIED) {
            if (HeldFileWaits* operation = HeldFileWaits::Running()) operation->NoteWritingRefused();
            ::SetLastError(ERROR_ACCESS_DENIED);
        }
        if (handle || ::GetLastError() != ERROR_FILE_EXISTS) return handle;
    }
    return UniqueFileHandle();
}

bool CopyContents(HANDLE source, HANDLE target) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) return false;
        if (read == 0) break;
        DWORD written = 0;
        if (!::WriteFile(target, buffer.data(), read, &written, nullptr) || written != read) return false;
    }
    // The data must be on disk before the rename makes it the destination,
    // or a crash could leave a renamed but empty file.
    if (!::FlushFileBuffers(target)) return false;
    FILETIME created{}, accessed{}, written{};
    if (::GetFileTime(source, &created, &accessed, &written)) ::SetFileTime(target, nullptr, nullptr, &written);
    return true;
}

void ClearReadOnly(const std::wstring& path, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_READONLY) Calls().setAttributes(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

// folder is already literal and is no link.
bool RemoveLiteralTree(const std::wstring& folder) {
    bool allRemoved = true;
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        const std::wstring path = JoinPath(folder, entry.name);
        ClearReadOnly(path, entry.attributes);
        bool removed;
        if (!entry.IsFolder())
            removed = DeleteFileOnDisk(path);
        else if (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            removed = RemoveFolderOnDisk(path);  // the link only
        else
            removed = RemoveLiteralTree(path);
        allRemoved = allRemoved && removed;
        return true;
    });
    // With something left in it the folder cannot go; nothing to wait for.
    return allRemoved && RemoveFolderOnDisk(folder);
}

}  // namespace

DiskCalls DiskCalls::System() {
    return {
        WaitClock::System(),
        [](const wchar_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
            return ::CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
        },
        ::MoveFileExW,
        ::DeleteFileW,
        ::RemoveDirectoryW,
        ShellFileOperation,
        [](const wchar_t* path) { return ::CreateDirectoryW(path, nullptr); },
        ::GetFileAttributesW,
        ::SetFileAttributesW,
        [](const wchar_t* pattern, WIN32_FIND_DATAW& found) {
            return ::FindFirstFileExW(pattern, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                      FIND_FIRST_EX_LARGE_FETCH);
        },
        [](HANDLE search, WIN32_FIND_DATAW& found) { return ::FindNextFileW(search, &found); },
        [](const wchar_t* path) { return DriveHasRecycleBin(path); },
    };
}

ScopedDiskCalls::ScopedDiskCalls(DiskCalls calls) : previous_(std::exchange(Calls(), std::move(calls))) {}

ScopedDiskCalls::~ScopedDiskCalls() { Calls() = std::move(previous_); }

bool RenameOnDisk(const std::wstring& from, const std::wstring& to) {
    return Patiently([&] { return Calls().moveFile(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE; });
}

bool ReplaceFileOnDisk(const std::wstring& from, const std::wstring& to) {
    return Patiently(
        [&] {
            return Calls().moveFile(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                   FALSE;
        },
        [&](DWORD error) { return DeniedForGood(to, error, false); });
}

bool DeleteFileOnDisk(const std::wstring& path) {
    return Patiently([&] { return Calls().deleteFile(path.c_str()) != FALSE; },
                     [&](DWORD error) { return DeniedForGood(path, error, false); });
}

// Windows no longer tidies a literal path, so the folder it lies in is made
// full first.
std::wstring LiteralPath(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\")) return path;
    const std::size_t split = path.find_last_of(L"\\/");
    if (split == std::wstring::npos) return {};
    const std::wstring parent = path.substr(0, split + 1);
    std::wstring full(::GetFullPathNameW(parent.c_str(), 0, nullptr, nullptr), L'\0');
    if (full.empty()) return {};
    full.resize(::GetFullPathNameW(parent.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr));
    if (!full.empty() && full.back() != L'\\') full += L'\\';
    full += path.substr(split + 1);
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool Exists(const std::wstring& path) { return Calls().getAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

namespace {
// A look that found nothing: no such entry, or a folder on its way that is
// missing or a file.
bool IsNotThere(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY;
}
}  // namespace

Presence PresenceOf(const std::wstring& path) {
    if (Calls().getAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) return Presence::Present;
    const DWORD error = ::GetLastError();
    return IsNotThere(error) ? Presence::Absent : Presence::Unknown;
}

Spelling FolderSpellingOnDisk(const std::wstring& folder, std::wstring_view name) {
    // The search for the name itself, by its literal path: it answers with
    // the entry's own spelling, also for a name like "aux".
    const std::wstring path = LiteralPath(JoinPath(folder, name));
    WIN32_FIND_DATAW found{};
    const UniqueFindHandle search(Calls().findFirst(path.c_str(), found));
    // A file of that name is no folder of the name.
    if (search)
        return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? Spelling{Presence::Present, found.cFileName, found.ftLastWriteTime}
                   : Spelling{Presence::Absent, {}};
    const DWORD error = ::GetLastError();
    if (IsNotThere(error) || error == ERROR_NO_MORE_FILES) return {Presence::Absent, {}};
    // A folder that is a file, or is gone, holds nothing; Windows and Wine
    // say so by different errors.
    const DWORD parent = Calls().getAttributes(folder.c_str());
    if (parent == INVALID_FILE_ATTRIBUTES) return {IsNotThere(::GetLastError()) ? Presence::Absent : Presence::Unknown, {}};
    return {(parent & FILE_ATTRIBUTE_DIRECTORY) ? Presence::Unknown : Presence::Absent, {}};
}

void CreateFolder(const std::wstring& path) { Calls().createFolder(path.c_str()); }

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = Calls().getAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsReadOnlyFile(const std::wstring& path) {
    const DWORD attributes = Calls().getAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void SetHidden(const std::wstring& path, bool hidden) {
    const DWORD attributes = Calls().getAttributes(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    const DWORD wanted = hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~FILE_ATTRIBUTE_HIDDEN;
    if (wanted != attributes) Calls().setAttributes(path.c_str(), wanted);
}

std::wstring TemporaryNameFor(std::wstring_view file, unsigned tag) {
    wchar_t digits[kTagDigits + 1];
    std::swprintf(digits, kTagDigits + 1, L"%08X", tag);
    return std::wstring(file) + std::wstring(kTemporaryMark) + digits + std::wstring(kTemporaryEnd);
}

StagedCopy::StagedCopy(const std::wstring& from, const std::wstring& to) : destination_(to) {
    // A read-only destination is not replaced, as a plain file copy would
    // refuse it too; a rename over it would go through on some systems.
    const DWORD attributes = Calls().getAttributes(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return;
    UniqueFileHandle source = OpenToRead(from);
    if (!source) return;
    UniqueFileHandle target = CreateTemporaryBeside(to, temporary_);
    if (!target) {
        writingRefused_ = ::GetLastError() == ERROR_ACCESS_DENIED;
        temporary_.clear();
        return;
    }
    ready_ = CopyContents(source.get(), target.get());
}

StagedCopy::StagedCopy(StagedCopy&& other) noexcept
    : destination_(std::move(other.destination_)),
      temporary_(std::exchange(other.temporary_, std::wstring())),
      ready_(std::exchange(other.ready_, false)),
      writingRefused_(other.writingRefused_) {}

StagedCopy::~StagedCopy() {
    if (temporary_.empty()) return;
    // One a scanner still holds keeps its name of ours and goes next time.
    const CleanUpTries cleanUp;
    DeleteFileOnDisk(temporary_);
}

bool StagedCopy::Commit() {
    if (!ready_) return false;
    ready_ = false;
    if (!ReplaceFileOnDisk(temporary_, destination_)) return false;  // the destructor removes the temporary file
    temporary_.clear();
    return true;
}

bool CopyFileSafely(const std::wstring& from, const std::wstring& to) { return StagedCopy(from, to).Commit(); }

bool WriteFileInPlace(const std::wstring& path, const std::function<bool(const std::wstring& temporary)>& write,
                      ExistingFile existing) {
    const std::wstring folder = FolderOf(path);
    const std::wstring file = FileNameOf(path);
    const std::wstring_view files[] = {file};
    RemoveTemporaryCopies(folder, files);
    std::wstring temporary;
    // Made and closed at once, so that the writer, which opens the file by
    // its name, finds it ours.
    if (!CreateTemporaryBeside(path, temporary)) return false;
    bool inPlace = false;
    if (write(temporary)) {
        // The bytes must be on disk before the rename makes them the file.
        // Opened for that moment only, it shares everything: a scanner
        // reading the fresh file must not make our own open wait.
        const UniqueFileHandle written =
            OpenPatiently(temporary, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        inPlace = written && ::FlushFileBuffers(written.get());
    }
    if (inPlace) {
        inPlace = existing == ExistingFile::Replace ? ReplaceFileOnDisk(temporary, path)
                                                    : RenameOnDisk(temporary, path);
    }
    if (!inPlace) {
        const DWORD error = ::GetLastError();
        const CleanUpTries cleanUp;
        DeleteFileOnDisk(temporary);
        ::SetLastError(error);
    }
    return inPlace;
}

namespace {
// Opened for a moment only, with every sharing, so that a scanner reading a
// small file of ours makes us wait for nothing.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}  // namespace

bool WriteBytesInPlace(const std::wstring& path, std::string_view bytes, ExistingFile existing) {
    return WriteFileInPlace(
        path,
        [&](const std::wstring& temporary) {
            const UniqueFileHandle file =
                OpenPatiently(temporary, GENERIC_WRITE, kShareAll, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL);
            DWORD written = 0;
            return file && ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                   written == bytes.size();
        },
        existing);
}

std::optional<std::string> ReadSmallFile(const std::wstring& path, std::size_t most) {
    const UniqueFileHandle file = OpenPatiently(path, GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
    LARGE_INTEGER size{};
    if (!file || !::GetFileSizeEx(file.get(), &size)) return std::nullopt;
    // As long as the file, not as the most: a buffer of the most would be
    // filled with noughts first, whatever the file's size.
    std::string bytes(static_cast<std::size_t>(std::min<ULONGLONG>(static_cast<ULONGLONG>(size.QuadPart), most)), '\0');
    DWORD read = 0;
    if (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) return std::nullopt;
    bytes.resize(read);
    return bytes;
}

bool SameFileContents(const std::wstring& first, const std::wstring& second) {
    const UniqueFileHandle a = OpenToRead(first);
    const UniqueFileHandle b = OpenToRead(second);
    LARGE_INTEGER sizeA{}, sizeB{};
    if (!a || !b || !::GetFileSizeEx(a.get(), &sizeA) || !::GetFileSizeEx(b.get(), &sizeB) ||
        sizeA.QuadPart != sizeB.QuadPart)
        return false;
    std::vector<char> bufferA(64 * 1024), bufferB(64 * 1024);
    for (;;) {
        DWORD readA = 0, readB = 0;
        if (!::ReadFile(a.get(), bufferA.data(), static_cast<DWORD>(bufferA.size()), &readA, nullptr) ||
            !::ReadFile(b.get(), bufferB.data(), static_cast<DWORD>(bufferB.size()), &readB, nullptr) ||
            readA != readB)
            return false;
        if (readA == 0) return true;
        if (!std::equal(bufferA.begin(), bufferA.begin() + readA, bufferB.begin())) return false;
    }
}

bool IsTemporaryCopyOf(std::wstring_view name, std::wstring_view file) {
    const std::size_t length = file.size() + kTemporaryMark.size() + kTagDigits + kTemporaryEnd.size();
    if (name.size() != length || !name.starts_with(file) || !name.ends_with(kTemporaryEnd)) return false;
    const std::wstring_view marked = name.substr(file.size(), kTemporaryMark.size() + kTagDigits);
    return marked.starts_with(kTemporaryMark) &&
           std::all_of(marked.begin() + kTemporaryMark.size(), marked.end(),
                       [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'); });
}

void RemoveTemporaryCopies(const std::wstring& folder, std::span<const std::wstring_view> files) {
    ForEachEntry(folder, [&](const FolderEntry& entry) {
        const bool ours = !entry.IsFolder() && std::any_of(files.begin(), files.end(), [&](std::wstring_view file) {
            return IsTemporaryCopyOf(entry.name, file);
        });
        // One that another copy of the program is still writing is held
        // open, cannot be removed, and stays; so does one a scanner holds
        // beyond the short tries of a clean-up.
        if (ours) {
            const CleanUpTries cleanUp;
            DeleteFileOnDisk(JoinPath(folder, entry.name));
        }
        return true;
    });
}

bool CopyFolderSafely(const std::wstring& from, const std::wstring& to,
                      const std::function<bool(std::wstring_view)>& leaveOut) {
    if (!Calls().createFolder(to.c_str()) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    return ForEachEntry(from, [&](const FolderEntry& entry) {
        if (leaveOut && leaveOut(entry.name)) return true;
        // A link to a folder (a junction, a symbolic link) is left out, as
        // removal leaves its target alone: followed, one to a folder above
        // would be copied into itself until the paths grew too long.
        if (entry.IsFolder() && (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        const std::wstring source = JoinPath(from, entry.name);
        const std::wstring target = JoinPath(to, entry.name);
        return entry.IsFolder() ? CopyFolderSafely(source, target) : CopyFileSafely(source, target);
    });
}

bool ForEachEntry(const std::wstring& folder, const std::function<bool(const FolderEntry&)>& visit) {
    const std::wstring pattern = JoinPath(folder, L"*");
    WIN32_FIND_DATAW found{};
    UniqueFindHandle search(Calls().findFirst(pattern.c_str(), found));
    if (!search) return false;
    do {
        const std::wstring_view name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (!visit(FolderEntry{name, found.dwFileAttributes, found.ftLastWriteTime})) return false;
    } while (Calls().findNext(search.get(), found));
    return ::GetLastError() == ERROR_NO_MORE_FILES;
}

bool RecycleFolder(const std::wstring& path) {
    // The shell takes a list of names, each ended by a null, the list by a
    // second one.
    std::wstring from = path;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    // No window of the shell's: no question, no progress, no error box that
    // would leave our window open to a second click beneath it. A failure
    // is told in the status pane.
    operation.fFlags = FOF_ALLOWUNDO | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    // Windows moves a folder into the bin in one step and refuses it while a
    // file in it is held: it is tried again like every other call.
    const bool recycled = Patiently([&] {
        operation.fAnyOperationsAborted = FALSE;
        const int result = Calls().shellFileOperation(operation);
        if (result == 0 && !operation.fAnyOperationsAborted) return true;
        // The shell's own code for a source it may not touch means the same.
        constexpr int kShellAccessDenied = 0x78;
        ::SetLastError(operation.fAnyOperationsAborted ? ERROR_CANCELLED
                       : result == kShellAccessDenied ? ERROR_ACCESS_DENIED
                                                      : static_cast<DWORD>(result));
        return false;
    });
    if (recycled && PresenceOf(path) != Presence::Absent) {
        ::SetLastError(ERROR_DIR_NOT_EMPTY);
        return false;
    }
    return recycled;
}

bool HasRecycleBin(const std::wstring& path) { return Calls().hasRecycleBin(path.c_str()); }

bool RemoveFolderTree(const std::wstring& folder) {
    const std::wstring literal = LiteralPath(folder);
    if (literal.empty()) return false;
    const DWORD attributes = Calls().getAttributes(literal.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    ClearReadOnly(literal, attributes);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveFolderOnDisk(literal);
    return RemoveLiteralTree(literal);
}
