#include "profiles/FolderLock.h"

#include <sddl.h>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "common/FileNames.h"
#include "common/SystemLibrary.h"
#include "profiles/ChangeJournal.h"

namespace {
constexpr std::wstring_view kLiteralPrefix = L"\\\\?\\";
constexpr std::wstring_view kLiteralUncPrefix = L"\\\\?\\UNC\\";

// The folder as one text whatever its spelling: the full path, its long
// form, without "\\?\" and trailing separators, in upper case by the
// invariant rule rather than the user's language, so that every run of the
// user, whatever its settings, makes the same text.
std::wstring OneSpelling(const std::wstring& folder) {
    std::wstring path = folder;
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (std::wstring_view(path).starts_with(kLiteralUncPrefix))
        path.replace(0, kLiteralUncPrefix.size(), L"\\\\");
    else if (std::wstring_view(path).starts_with(kLiteralPrefix))
        path.erase(0, kLiteralPrefix.size());
    std::wstring full(32768, L'\0');
    const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length > 0 && length < full.size()) path = full.substr(0, length);
    path = LongPathForm(path);
    while (path.size() > 1 && path.back() == L'\\') path.pop_back();
    std::wstring upper(path.size(), L'\0');
    if (!path.empty() && ::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path.data(), static_cast<int>(path.size()),
                                        upper.data(), static_cast<int>(upper.size())) == static_cast<int>(path.size()))
        return upper;
    return path;
}

// FNV-1a over the text's UTF-16 units: a name of fixed length, whatever
// the folder's path, that no other folder gives by chance.
std::uint64_t Hash(std::wstring_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t c : text) {
        for (unsigned byte : {static_cast<unsigned>(c) & 0xFFu, static_cast<unsigned>(c) >> 8}) {
            hash ^= byte;
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The user's own security identifier as text, from the process token; an
// elevated run and a normal one of the same user have the same. Empty when
// it cannot be read.
std::wstring UserSidText() {
    HMODULE advapi = LoadSystemLibrary(L"advapi32.dll");
    const auto openToken = SystemFunction<BOOL(WINAPI*)(HANDLE, DWORD, HANDLE*)>(advapi, "OpenProcessToken");
    const auto tokenInformation = SystemFunction<BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, void*, DWORD, DWORD*)>(
        advapi, "GetTokenInformation");
    const auto sidToText = SystemFunction<BOOL(WINAPI*)(PSID, wchar_t**)>(advapi, "ConvertSidToStringSidW");
    HANDLE rawToken = nullptr;
    if (!openToken || !tokenInformation || !sidToText || !openToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken))
        return {};
    const UniqueHandle token(rawToken);
    DWORD size = 0;
    tokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    if (size == 0 || !tokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    wchar_t* text = nullptr;
    if (!sidToText(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

// A security descriptor made from its text form, freed with LocalFree.
class SecurityDescriptor {
public:
    explicit SecurityDescriptor(const std::wstring& text) {
        const auto fromText = SystemFunction<BOOL(WINAPI*)(const wchar_t*, DWORD, PSECURITY_DESCRIPTOR*, ULONG*)>(
            LoadSystemLibrary(L"advapi32.dll"), "ConvertStringSecurityDescriptorToSecurityDescriptorW");
        if (fromText && !fromText(text.c_str(), SDDL_REVISION_1, &descriptor_, nullptr)) descriptor_ = nullptr;
    }
    SecurityDescriptor(const SecurityDescriptor&) = delete;
    SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;
    ~SecurityDescriptor() { if (descriptor_) ::LocalFree(descriptor_); }
    PSECURITY_DESCRIPTOR get() const noexcept { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The lock, made by whichever run comes first. The user's elevated token
// would make it for the administrators alone and at high integrity, where a
// normal run of the same user could not open it: so it grants the user and
// the system, and carries the medium integrity level that both runs reach.
UniqueHandle OpenLock(const std::wstring& name) {
    constexpr DWORD kAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;
    const std::wstring sid = UserSidText();
    if (!sid.empty()) {
        const std::wstring access = L"D:(A;;GA;;;" + sid + L")(A;;GA;;;SY)";
        // The integrity label where the system knows it, else the grants alone.
        for (const std::wstring& text : {access + L"S:(ML;;NW;;;ME)", access}) {
            const SecurityDescriptor descriptor(text);
            if (!descriptor.get()) continue;
            SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
            if (UniqueHandle mutex(::CreateMutexExW(&attributes, name.c_str(), 0, kAccess)); mutex) return mutex;
        }
    }
    return UniqueHandle(::CreateMutexExW(nullptr, name.c_str(), 0, kAccess));
}
}  // namespace

std::wstring FolderLockName(const std::wstring& programFolder) {
    wchar_t hash[17];
    std::swprintf(hash, 17, L"%016llX", static_cast<unsigned long long>(Hash(OneSpelling(programFolder))));
    return L"Local\\TessarineProfileManager.DockFolder." + std::wstring(hash);
}

FolderTurn::FolderTurn(const std::wstring& programFolder, DWORD waitMs)
    : mutex_(OpenLock(FolderLockName(programFolder))) {
    if (!mutex_) {
        mayWork_ = true;
        return;
    }
    switch (::WaitForSingleObject(mutex_.get(), waitMs)) {
    case WAIT_OBJECT_0:
    // The run that held it was killed: what it left half done is put right
    // by the same recovery as after a crash.
    case WAIT_ABANDONED: held_ = mayWork_ = true; break;
    case WAIT_TIMEOUT: break;
    default: mayWork_ = true; break;  // the wait itself failed: as if there were no lock
    }
}

FolderTurn::FolderTurn(const DockFolder& dock, StatusSink& status, DWORD waitMs) : FolderTurn(dock.Program(), waitMs) {
    if (mayWork_) SettleChanges(dock, status);
}

void FolderTurn::Release() noexcept {
    if (held_) ::ReleaseMutex(mutex_.get());
    held_ = false;
}

void ReportFolderBusy(StatusSink& status) {
    status.StatusError(L"Another run of the program is busy with the dock's files! Nothing done.");
    status.ShowMessage(L"Another run of the Profile Manager is busy with this dock's files, so nothing was changed. "
                       L"Please try again in a moment.");
}

namespace {
// Passes the lines on and keeps the message boxes for later.
class HeldMessages : public StatusSink {
public:
    explicit HeldMessages(StatusSink& next) : next_(next) {}
    void StatusError(std::wstring_view message) override { next_.StatusError(message); }
    void StatusSuccess(std::wstring_view message) override { next_.StatusSuccess(message); }
    void StatusNotice(std::wstring_view message) override { next_.StatusNotice(message); }
    void ShowMessage(std::wstring_view text) override { held_.emplace_back(text); }
    void ShowHeld() {
        for (const std::wstring& text : std::exchange(held_, {})) next_.ShowMessage(text);
    }

private:
    StatusSink& next_;
    std::vector<std::wstring> held_;
};

// Keeps what the settling of an earlier run's changes says for one box: a
// run without a window has nobody reading its lines.
class SettledLines : public StatusSink {
public:
    explicit SettledLines(StatusSink& next) : next_(next) {}
    void StatusError(std::wstring_view message) override { Keep(message, &StatusSink::StatusError); }
    void StatusSuccess(std::wstring_view message) override { Keep(message, &StatusSink::StatusSuccess); }
    void StatusNotice(std::wstring_view message) override { Keep(message, &StatusSink::StatusNotice); }
    void ShowMessage(std::wstring_view text) override { Keep(text, nullptr); }
    // The box, or nothing when there was nothing to tell.
    std::wstring Text() const {
        if (kept_.empty()) return {};
        return L"The program has put right what an earlier run left unfinished:\n" + kept_;
    }

private:
    void Keep(std::wstring_view text, void (StatusSink::*line)(std::wstring_view)) {
        if (line) (next_.*line)(text);
        kept_ += (kept_.empty() ? L"" : L"\n") + std::wstring(text);
    }
    StatusSink& next_;
    std::wstring kept_;
};
}  // namespace

bool RunInFolderTurn(const DockFolder& dock, StatusSink& status, const std::function<void(StatusSink&)>& operation) {
    HeldMessages held(status);
    {
        SettledLines settled(status);
        FolderTurn turn(dock, settled);
        if (const std::wstring text = settled.Text(); !text.empty()) held.ShowMessage(text);
        if (!turn) {
            ReportFolderBusy(status);
            return false;
        }
        try {
            operation(held);
        } catch (...) {
            turn.Release();
            held.ShowHeld();
            throw;
        }
    }
    held.ShowHeld();
    return true;
}

void InFolderTurn(const DockFolder& dock, StatusSink& status, const std::function<void()>& operation) {
    if (const FolderTurn turn(dock, status); turn)
        operation();
    else
        ReportFolderBusy(status);
}
