#pragma once
// A file held open without sharing by another process, as a running dock
// holds its files. The other process is our small lock_holder program.
#include <windows.h>

#include <memory>
#include <string>

#include "support/Processes.h"

class LockedFile {
public:
    // Returns once the file can no longer be opened by anyone else.
    explicit LockedFile(const std::wstring& path);
    ~LockedFile();  // ends the holder; the file is free again

private:
    std::unique_ptr<ChildProcess> holder_;
};
