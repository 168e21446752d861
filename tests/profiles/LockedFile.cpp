#include "LockedFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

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
    ::SetEnvironmentVariableW(kLockFileVariable, path.c_str());
    holder_ = std::make_unique<ChildProcess>(OutputFolder() + L"test_profiles.exe",
                                             L"--gtest_filter=LockHolder.HoldsTheFileNamedInTheEnvironment");
    ::SetEnvironmentVariableW(kLockFileVariable, nullptr);
    if (!WaitUntil([&] { return HeldByAnother(path); })) throw std::runtime_error("the lock holder did not lock the file");
}

LockedFile::~LockedFile() { holder_.reset(); }

// Not a test of its own: in the main run it has nothing to hold and skips.
TEST(LockHolder, HoldsTheFileNamedInTheEnvironment) {
    wchar_t path[32768];
    if (!::GetEnvironmentVariableW(kLockFileVariable, path, 32768))
        GTEST_SKIP() << "runs only as the lock holder that the locked-file tests start";
    UniqueFileHandle held(::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    // Held until the test that started us ends us; a minute at most.
    std::this_thread::sleep_for(std::chrono::seconds(60));
}
