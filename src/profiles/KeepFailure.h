#pragma once
// What kept a run from keeping the dock's files, for a run without a window
// to tell in its message box: which file or folder, and why, from the
// Windows error of the call that failed.
#include <windows.h>

#include <string>
#include <vector>

struct KeepFailure {
    enum class Step {
        FolderNotMade,     // path: the folder that could not be made
        NothingWritten,    // path: the folder in which no new folder could be made
        FileNotCopied,     // path: the file that could not be copied
        FolderNotCopied,   // path: the folder whose files could not all be copied
        FolderNotRenamed,  // path: the generation that could not be moved on
        // path: the "profiles" folder where an earlier change of several
        // steps still waits to be finished
        EarlierChangePending,
    };
    Step step;
    std::wstring path;  // full, as the user finds it in Explorer
    DWORD error;        // GetLastError of the call that failed
    bool operator==(const KeepFailure&) const = default;
};

// The failures of one run, in order. Once a folder could not be made, every
// later step fails for want of it: those are not noted, so that the user
// reads of the one cause rather than of each file it stopped.
class KeepFailures {
public:
    void Add(KeepFailure failure);
    const std::vector<KeepFailure>& All() const noexcept { return failures_; }
    bool Empty() const noexcept { return failures_.empty(); }

private:
    std::vector<KeepFailure> failures_;
    bool folderMissing_ = false;
};

// Call right after the call that failed, before anything else can change
// GetLastError: notes step on path with that error. Nothing when failures
// is null (the caller does not want them).
void NoteLastError(KeepFailures* failures, KeepFailure::Step step, const std::wstring& path);

// The same for a copy of source (a file or a folder) into a folder on
// destination's disk. A copy whose write wrote less than it was given (a
// full disk under Wine) leaves no error: then a disk with less room than
// source needs is taken for the reason.
void NoteCopyFailure(KeepFailures* failures, KeepFailure::Step step, const std::wstring& source,
                     const std::wstring& destination);

// Why Windows refused a call with error, in plain words, as the end of a
// sentence: "another program holds it open", "the disk is full".
std::wstring WhyRefused(DWORD error);

// The red line of an operation that Windows refused a new file of ours in
// folder (with or without its trailing separator): no other program holds
// anything there, and trying again will not help.
std::wstring WritingRefusedText(std::wstring_view folder);

// One failure in one sentence: what could not be done to which file or
// folder, and why.
std::wstring KeepFailureText(const KeepFailure& failure);
