/*
 * Finds the small disk through environment variables, hands out dock folders on it and fills it up
 * to a chosen remainder. The constructor settles whether there is a disk: a non-empty root_ means
 * yes, otherwise it keeps the reason and whether the disk was required. FillLeaving writes one
 * filler file until no write goes through whole, then cuts its end off; the destructor deletes
 * that file.
 */
#include "reliability/SmallDisk.h"

#include <gtest/gtest.h>

#include "common/Text.h"
#include "common/UniqueHandle.h"

namespace {
std::wstring Variable(const wchar_t* name) {
    wchar_t value[32768];
    const DWORD length = ::GetEnvironmentVariableW(name, value, 32768);
    // An unset variable, an empty one and one too long for the buffer all come back as an empty
    // string.
    return length && length < 32768 ? std::wstring(value, length) : std::wstring();
}

ULONGLONG FreeBytes(const std::wstring& folder) {
    // Stays zero if the query fails, which FillLeaving then reports as a test failure.
    ULARGE_INTEGER available{};
    ::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr);
    return available.QuadPart;
}

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name), old_(Variable(name)) {
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    // A variable that was unset or empty before is removed, since old_ is empty for both.
    ~ScopedVariable() { ::SetEnvironmentVariableW(name_, old_.empty() ? nullptr : old_.c_str()); }

private:
    const wchar_t* name_;
    std::wstring old_;
};
}  // namespace

SmallDisk::SmallDisk() {
    const std::wstring root = Variable(L"TPM_FULL_DISK_FOLDER");
    if (!root.empty()) {
        root_ = root.back() == L'\\' ? root : root + L'\\';
        return;
    }
    const std::wstring refused = Variable(L"TPM_FULL_DISK_REFUSED");
    required_ = !Variable(L"TPM_FULL_DISK_REQUIRED").empty();
    whyNot_ = refused.empty() ? "needs the small tmpfs that the script of the test test_reliability mounts"
                              : Utf8FromWide(refused);
}

SmallDisk::~SmallDisk() {
    if (Available()) ::DeleteFileW((root_ + L"filler").c_str());
}

std::unique_ptr<TempDockFolder> SmallDisk::NewDockFolder() const {
    // The dock folders of the tests are made under the temporary folder.
    ScopedVariable tmp(L"TMP", root_), temp(L"TEMP", root_);
    return std::make_unique<TempDockFolder>();
}

bool SmallDisk::FillLeaving(ULONGLONG leave, ULONGLONG bigCopy) {
    const std::wstring filler = root_ + L"filler";
    UniqueFileHandle file(::CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    EXPECT_TRUE(file) << "cannot make the filler file";
    if (!file) return false;
    const std::string chunk(64 * 1024, 'f');
    DWORD written = 0;
    LONGLONG size = 0;
    // Big pieces first, then small ones, until not a byte more fits.
    for (DWORD piece : {65536u, 4096u, 512u})
        while (::WriteFile(file.get(), chunk.data(), piece, &written, nullptr) && written == piece) size += piece;
    LARGE_INTEGER end{};
    // With 1,048,576 bytes counted and leave at 100,000, the file is cut to 948,576; a leave of
    // size or more cuts it to nothing.
    end.QuadPart = size > static_cast<LONGLONG>(leave) ? size - static_cast<LONGLONG>(leave) : 0;
    ::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN);
    ::SetEndOfFile(file.get());
    file.reset();
    const ULONGLONG free = FreeBytes(root_);
    EXPECT_GT(free, 0u) << "the copy must be able to start";
    EXPECT_LT(free, bigCopy) << "the copy must run out of room on its way";
    return free > 0 && free < bigCopy;
}
