#include "support/LockedFile.h"

#include <stdexcept>

#include "common/UniqueHandle.h"
#include "support/TempDockFolder.h"

namespace {
bool HeldByAnother(const std::wstring& path) {
    UniqueFileHandle probe(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    return !probe && ::GetLastError() == ERROR_SHARING_VIOLATION;
}
}  // namespace

LockedFile::LockedFile(const std::wstring& path) {
    holder_ = std::make_unique<ChildProcess>(OutputFolder() + L"lock_holder.exe", L"\"" + path + L"\"");
    if (!WaitUntil([&] { return HeldByAnother(path); })) throw std::runtime_error("the lock holder did not lock the file");
}

LockedFile::~LockedFile() { holder_.reset(); }
