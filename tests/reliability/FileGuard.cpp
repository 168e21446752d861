/*
 * Compares pictures of a folder taken before and after a fault and records a test failure for each
 * entry that ends up in a state the caller did not allow. One check judges entries one at a time
 * against a list of permitted changes; the other builds the picture a completed backup rotation
 * would give and accepts that or the untouched one, nothing between. Failures are non-fatal, so
 * one call can report several entries, and lost files also add to the shared tally.
 */
#include "reliability/FileGuard.h"

#include <gtest/gtest.h>

#include "common/Text.h"
#include "reliability/Tally.h"
#include "support/TempDockFolder.h"

namespace {
// Keeps failure messages readable: 163840 bytes of content print as the first 60 and "... (163840
// bytes)".
std::string Shown(const std::string& bytes) {
    return bytes.size() <= 60 ? bytes : bytes.substr(0, 60) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

bool IsFolder(const std::wstring& entry) { return !entry.empty() && entry.back() == L'\\'; }

constexpr std::wstring_view kGenerationPrefix = L"autobackup-";

// The generation number of an entry "autobackup-N\..." (0 for any other).
int GenerationOf(const std::wstring& entry) {
    // The prefix must be followed by a digit and a backslash, so the folder entry "autobackup-1\"
    // itself just fits, while "autobackup-10\x" gives 0.
    if (!entry.starts_with(kGenerationPrefix) || entry.size() < kGenerationPrefix.size() + 2) return 0;
    const wchar_t digit = entry[kGenerationPrefix.size()];
    if (entry[kGenerationPrefix.size() + 1] != L'\\' || digit < L'1' || digit > L'3') return 0;
    return digit - L'0';
}

// Valid only for entries with a generation number, since it swaps exactly one digit:
// "autobackup-1\a" becomes "autobackup-2\a" for 2.
std::wstring InGeneration(int generation, const std::wstring& entry) {
    return std::wstring(kGenerationPrefix) + std::to_wstring(generation) + entry.substr(kGenerationPrefix.size() + 1);
}
}  // namespace

// Allowed changes are permitted, not required: an entry still holding its old bytes passes too.
void ExpectOldOrNew(const Tree& before, const Tree& after, const AllowedChanges& allowed) {
    for (const auto& [entry, bytes] : before) {
        const auto now = after.find(entry);
        if (now == after.end()) {
            if (allowed.mayVanish.count(entry)) continue;
            ADD_FAILURE() << "lost: " << Utf8FromWide(entry);
            if (!IsFolder(entry)) ++Tried().filesLost;
            continue;
        }
        if (now->second == bytes) continue;
        const auto wanted = allowed.newContent.find(entry);
        if (wanted != allowed.newContent.end() && wanted->second == now->second) continue;
        ADD_FAILURE() << "neither old nor new: " << Utf8FromWide(entry) << " holds " << Shown(now->second);
        ++Tried().filesLost;
    }
    // Entries new to the folder need an exact match in newContent; a stray one fails but is not
    // counted as lost.
    for (const auto& [entry, bytes] : after) {
        if (before.count(entry)) continue;
        const auto wanted = allowed.newContent.find(entry);
        if (wanted == allowed.newContent.end())
            ADD_FAILURE() << "appeared: " << Utf8FromWide(entry);
        else if (wanted->second != bytes)
            ADD_FAILURE() << "appeared half-written: " << Utf8FromWide(entry) << " holds " << Shown(bytes);
    }
}

Tree Rotated(const Tree& before, const std::map<std::wstring, std::string>& liveFiles) {
    bool present[4] = {};
    // Filled in a pass of its own, because the next loop needs to know whether a predecessor
    // exists anywhere in the tree.
    for (const auto& [entry, bytes] : before) present[GenerationOf(entry)] = true;
    Tree rotated;
    for (const auto& [entry, bytes] : before) {
        const int generation = GenerationOf(entry);
        if (generation == 0) rotated[entry] = bytes;
        // Each generation takes what its predecessor held; one whose
        // predecessor does not exist stays as it is.
        if (generation > 0 && generation < 3) rotated[InGeneration(generation + 1, entry)] = bytes;
        // With 2 and 3 present but not 1, generation 2 stays and is also copied to 3, whose old
        // content drops out.
        if (generation > 1 && !present[generation - 1]) rotated[entry] = bytes;
    }
    rotated[L"autobackup-1\\"] = "";
    for (const auto& [file, bytes] : liveFiles) rotated[L"autobackup-1\\" + file] = bytes;
    return rotated;
}

bool ExpectWholeRunOrNone(const Tree& before, const Tree& after,
                          const std::map<std::wstring, std::string>& liveFiles) {
    const Tree rotated = Rotated(before, liveFiles);
    // False also follows a reported failure, so only true proves a whole run.
    if (after == before) return false;
    if (after == rotated) return true;
    // Neither: report against the nearer picture and count what is lost of
    // the generations that must survive either way (autobackup-1 and -2
    // live on as -2 and -3 after a whole run).
    ADD_FAILURE() << "the automatic backups are neither as before nor moved on by one whole run";
    for (const auto& [entry, bytes] : before) {
        if (IsFolder(entry)) continue;
        const int generation = GenerationOf(entry);
        const auto atOldPlace = after.find(entry);
        // Generation 3 has no later place, so its bytes count as kept only where they were.
        bool kept = atOldPlace != after.end() && atOldPlace->second == bytes;
        if (generation > 0 && generation < 3) {
            const auto atNewPlace = after.find(InGeneration(generation + 1, entry));
            kept = kept || (atNewPlace != after.end() && atNewPlace->second == bytes);
        }
        if (!kept) {
            ADD_FAILURE() << "lost: " << Utf8FromWide(entry);
            ++Tried().filesLost;
        }
    }
    return false;
}
