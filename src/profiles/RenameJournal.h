#pragma once
// Renames that move together (several folders of one profile, the
// automatic run's generations) and can be taken back, newest first, when a
// later one fails.
#include <string>
#include <utility>
#include <vector>

// One rename: the path before and the path after.
struct RenameStep {
    std::wstring from;
    std::wstring to;
};

class RenameJournal {
public:
    // RenameOnDisk, noted when it worked.
    bool Move(const std::wstring& from, const std::wstring& to);
    // Takes back every rename noted, with the tries of a clean-up. Returns
    // the renames that could not be taken back, newest first: empty when all
    // is as it was.
    std::vector<RenameStep> Undo();

private:
    std::vector<RenameStep> done_;
};
