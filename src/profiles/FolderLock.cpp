#include "profiles/FolderLock.h"

#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "common/SystemLibrary.h"
#include "common/Text.h"
#include "profiles/ChangeJournal.h"

namespace {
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
    SecurityDescriptor() = default;
    SecurityDescriptor(SecurityDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, nullptr)) {}
    SecurityDescriptor& operator=(SecurityDescriptor&&) = delete;
    ~SecurityDescriptor() { if (descriptor_) ::LocalFree(descriptor_); }
    PSECURITY_DESCRIPTOR get() const noexcept { return descriptor_; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The turn's security: the user and the system, and the medium integrity
// level that a normal run has. Where its folder hands nothing down to a new
// file, an elevated run's token would make it for the administrators alone;
// the user's normal run could then not even open it to find it held, and
// would be told that the turn cannot be had instead of waiting for it.
// Empty when it cannot be made: the file then takes its folder's.
SecurityDescriptor TurnFileSecurity() {
    const std::wstring sid = UserSidText();
    if (sid.empty()) return {};
    const std::wstring access = L"D:(A;;GA;;;" + sid + L")(A;;GA;;;SY)";
    // The integrity label where the system knows it, else the grants alone.
    for (const std::wstring& text : {access + L"S:(ML;;NW;;;ME)", access})
        if (SecurityDescriptor descriptor(text); descriptor.get()) return descriptor;
    return {};
}

// Made, or opened where a power cut left it, without sharing: while this
// handle is open nobody else may open it for anything but a look at its
// attributes. Windows deletes it once its last handle is closed, also when
// the process is killed.
UniqueFileHandle OpenTurnFile(const std::wstring& file, const SecurityDescriptor& security) {
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    return UniqueFileHandle(::CreateFileW(file.c_str(), DELETE, 0, &attributes, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
}

// Whether a refused open may be another run's turn, which waiting mends:
// the file held open, or on its way out, when a program that looked at it
// (a scanner, say) still holds it as the last run lets go: Windows refuses
// to open a file whose delete is pending, and to look at it, with access
// denied. Access denied to a file that can be looked at, or that is not
// there, is the folder's or the file's own, and stays.
bool HeldOrGoing(const std::wstring& file, DWORD error) {
    if (error == ERROR_SHARING_VIOLATION) return true;
    return error == ERROR_ACCESS_DENIED && ::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES &&
           ::GetLastError() == ERROR_ACCESS_DENIED;
}

// Between two tries: short at first, since a turn is often given back in
// moments, and never longer than a waiting run can tell apart from none.
constexpr DWORD kLongestPauseMs = 20;
}  // namespace

std::wstring FolderTurnFile(const DockFolder& dock) { return dock.Written() + std::wstring(kFolderTurnFileName); }

FolderTurn::FolderTurn(const DockFolder& dock, DWORD waitMs) {
    const std::wstring file = FolderTurnFile(dock);
    const SecurityDescriptor security = TurnFileSecurity();
    const ULONGLONG deadline = ::GetTickCount64() + waitMs;
    for (DWORD pause = 1;; pause = std::min(pause * 2, kLongestPauseMs)) {
        file_ = OpenTurnFile(file, security);
        if (file_) return;
        const DWORD error = ::GetLastError();
        const bool held = HeldOrGoing(file, error);
        const ULONGLONG now = ::GetTickCount64();
        if (!held || now >= deadline) {
            noTurn_ = NoTurn{held, error, file};
            return;
        }
        ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(pause, deadline - now)));
    }
}

FolderTurn::FolderTurn(const std::wstring& programFolder, DWORD waitMs) : FolderTurn(DockFolder(programFolder), waitMs) {}

FolderTurn::FolderTurn(const DockFolder& dock, StatusSink& status, DWORD waitMs) : FolderTurn(dock, waitMs) {
    if (*this) SettleChanges(dock, status);
}

std::wstring NoTurnReason(const NoTurn& noTurn) {
    if (noTurn.keptByAnother)
        return L"another run of the Profile Manager was busy with this dock's files for all the time this run could "
               L"wait.";
    std::wstring why = SystemErrorText(noTurn.error);
    if (!why.empty() && why.back() != L'.') why += L'.';
    return L"the Profile Manager could not make sure that no other run of it works on this dock's files at the same "
           L"time. The file " + Quoted(noTurn.file) + L", which keeps the other runs waiting, could not be made: " + why;
}

void ReportNoTurn(StatusSink& status, const NoTurn& noTurn) {
    if (noTurn.keptByAnother) {
        status.StatusError(L"Another run of the program is busy with the dock's files! Nothing done.");
        status.ShowMessage(L"Another run of the Profile Manager is busy with this dock's files, so nothing was "
                           L"changed. Please try again in a moment.");
        return;
    }
    status.StatusError(L"Could not make sure that no other run works on the dock's files! Nothing done.");
    status.ShowMessage(L"Nothing was changed: " + NoTurnReason(noTurn));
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

std::optional<NoTurn> TryInFolderTurn(const DockFolder& dock, StatusSink& status,
                                      const std::function<void(StatusSink&)>& operation, DWORD waitMs) {
    HeldMessages held(status);
    {
        SettledLines settled(status);
        FolderTurn turn(dock, settled, waitMs);
        if (const std::wstring text = settled.Text(); !text.empty()) held.ShowMessage(text);
        if (!turn) return turn.Refused();
        try {
            operation(held);
        } catch (...) {
            turn.Release();
            held.ShowHeld();
            throw;
        }
    }
    held.ShowHeld();
    return std::nullopt;
}

bool RunInFolderTurn(const DockFolder& dock, StatusSink& status, const std::function<void(StatusSink&)>& operation,
                     DWORD waitMs) {
    const std::optional<NoTurn> noTurn = TryInFolderTurn(dock, status, operation, waitMs);
    if (noTurn) ReportNoTurn(status, *noTurn);
    return !noTurn;
}

void InFolderTurn(const DockFolder& dock, StatusSink& status, const std::function<void()>& operation) {
    if (const FolderTurn turn(dock, status); turn)
        operation();
    else
        ReportNoTurn(status, *turn.Refused());
}
