/*
 * Starts lock_holder.exe on a path, and the constructor returns only when a probing open meets a
 * sharing violation. The running child process is the lock: once it ends, by its own time or by
 * the destructor, Windows closes its handle and the file is free.
 */
#include "support/LockedFile.h"

#include <stdexcept>

#include "common/UniqueHandle.h"
#include "support/TempDockFolder.h"

namespace {
// A look that every holder refuses: each shares neither writing and deleting
// together.
bool HeldByAnother(const std::wstring& path) {
    // The probe itself shares everything, so the refusal comes from the holder's share mode.
    // DELETE is needed for the scanner, which would let a plain read and write open through.
    UniqueFileHandle probe(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    return !probe && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

const wchar_t* ModeOf(Holder holder) {
    switch (holder) {
    case Holder::Dock: return L"exclusive";
    case Holder::Scanner: return L"scanner";
    case Holder::Writer: return L"writer";
    }
    return L"exclusive";
}
}  // namespace

LockedFile::LockedFile(const std::wstring& path, Holder holder, std::optional<std::chrono::milliseconds> heldFor) {
    std::wstring arguments = L"\"" + path + L"\" " + ModeOf(holder);
    if (heldFor) arguments += L" " + std::to_wstring(heldFor->count());
    holder_ = std::make_unique<ChildProcess>(OutputFolder() + L"lock_holder.exe", arguments, L"", false);
    if (!WaitUntil([&] { return HeldByAnother(path); })) throw std::runtime_error("the lock holder did not hold the file");
}

LockedFile::~LockedFile() { holder_.reset(); }

bool LockedFile::WaitUntilLetGo(std::chrono::milliseconds timeout) {
    return holder_->WaitForExit(timeout).has_value();
}
