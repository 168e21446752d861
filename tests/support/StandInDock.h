#pragma once
// Starting the stand-in dock from a test, the way a person has it running
// before they use the program.
#include <memory>
#include <string>

#include "support/Processes.h"

// Starts the stand-in dock at exe (a copy in a dock folder) with arguments,
// in its own folder as the program starts it, into dock, and waits until its
// window shows: the window a person would close, and the one a close request
// reaches. False when it did not show in time; the dock is left running for
// the test to end.
[[nodiscard]] bool StartStandInDock(std::unique_ptr<ChildProcess>& dock, const std::wstring& exe,
                                    const std::wstring& arguments = L"");
