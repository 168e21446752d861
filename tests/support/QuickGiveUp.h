#pragma once
// For tests of what an operation does when a file stays held or a folder can
// never be written, not of how long it waits first (the held-file tests
// measure that bound on a clock of their own): made before the operation,
// it is the outermost one, so every operation run while it lives joins it
// and gives up on a held file after a tenth of a second instead of the four
// seconds a user's operation waits.
#include "profiles/HeldFileWaits.h"

class QuickGiveUp : private HeldFileWaits {
public:
    QuickGiveUp() : HeldFileWaits(100) {}
};
