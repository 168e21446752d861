#pragma once
// What the reliability tests tried, counted by the tests as they go and
// printed once when the program ends: how many faults were injected, how
// many bad inputs were fed in, how many runs and window operations were
// made, and how many files were found lost or half-written afterwards; and
// for the program cut off from outside, how many cuts were made, how many
// of them caught a copy of ours under way, and how many files a cut left
// neither whole old nor whole new.
#include <atomic>

struct Tally {
    std::atomic<long> faultsInjected{0};
    std::atomic<long> badInputsTried{0};
    std::atomic<long> automaticRuns{0};
    std::atomic<long> windowOperations{0};
    std::atomic<long> filesLost{0};
    std::atomic<long> cutsMade{0};
    std::atomic<long> cutsInFlight{0};
    std::atomic<long> halfFilesFound{0};
};

// The one tally of this test program.
Tally& Tried();
