#include "reliability/Tally.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// Prints the tally when every test has run, after the runner's own lines.
class TallyPrinter : public ::testing::Environment {
public:
    void TearDown() override {
        const Tally& tally = Tried();
        std::printf("Reliability summary: faults injected %ld, bad inputs tried %ld, automatic runs made %ld, "
                    "window operations made %ld, files lost %ld, cuts made %ld, cuts that caught a copy in "
                    "flight %ld, half files found %ld\n",
                    tally.faultsInjected.load(), tally.badInputsTried.load(), tally.automaticRuns.load(),
                    tally.windowOperations.load(), tally.filesLost.load(), tally.cutsMade.load(),
                    tally.cutsInFlight.load(), tally.halfFilesFound.load());
        std::fflush(stdout);
    }
};

// Registered before gtest_main runs the tests; the runner owns it.
[[maybe_unused]] ::testing::Environment* const kPrinter = ::testing::AddGlobalTestEnvironment(new TallyPrinter);
}  // namespace

Tally& Tried() {
    static Tally tally;
    return tally;
}
