#pragma once
// Ends, when the test is over, every process of a name that was not running
// when the test began: programs a test starts indirectly (the dock started
// through the shell) would otherwise outlive it and keep CTest waiting.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/UniqueHandle.h"
#include "support/Processes.h"

class NewProcessesEnder {
public:
    explicit NewProcessesEnder(std::vector<std::wstring> exeNames) : exeNames_(std::move(exeNames)) {
        for (const auto& name : exeNames_)
            for (DWORD id : ProcessesNamed(name)) before_.push_back(id);
    }
    NewProcessesEnder(const NewProcessesEnder&) = delete;
    NewProcessesEnder& operator=(const NewProcessesEnder&) = delete;
    ~NewProcessesEnder() { EndAll(); }

    // The processes of the names that were started since construction.
    std::vector<DWORD> Started() const {
        std::vector<DWORD> started;
        for (const auto& name : exeNames_)
            for (DWORD id : ProcessesNamed(name))
                if (std::find(before_.begin(), before_.end(), id) == before_.end()) started.push_back(id);
        return started;
    }

    // Ends them and waits until they are gone.
    void EndAll() const {
        for (DWORD id : Started()) {
            UniqueHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
            if (!process) continue;
            ::TerminateProcess(process.get(), 1);
            ::WaitForSingleObject(process.get(), 5000);
        }
    }

private:
    std::vector<std::wstring> exeNames_;
    std::vector<DWORD> before_;
};
