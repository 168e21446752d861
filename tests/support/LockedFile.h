#pragma once
// A file held open by another process, as a running dock, a virus scanner or
// a sync client holds it. The other process is our small lock_holder program.
#include <windows.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "support/Processes.h"

enum class Holder {
    Dock,     // no sharing at all
    Scanner,  // reading, shared for reading and writing, not for deleting
    Writer,   // writing, shared for reading
};

class LockedFile {
public:
    // Returns once the file is held. With a time, the holder lets go by
    // itself that long after it took the file; without one, when this ends.
    explicit LockedFile(const std::wstring& path, Holder holder = Holder::Dock,
                        std::optional<std::chrono::milliseconds> heldFor = std::nullopt);
    ~LockedFile();  // ends the holder; the file is free again

    // Waits until the holder has let go by itself; true when it has.
    bool WaitUntilLetGo(std::chrono::milliseconds timeout);

private:
    std::unique_ptr<ChildProcess> holder_;
};
