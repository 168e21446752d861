#pragma once
// The DPI that the run set for the Wine prefix, named in TPM_EXPECTED_DPI by
// tests/e2e/at-dpi.sh and by the ordinary run; a prefix's own is 96. The
// expectations scale by it, not by what the window says: a window left at
// 96 DPI in a run at 144 must fail, not pass with 96-DPI expectations.
#include <cstdlib>

inline int ExpectedDpi() {
    const char* text = std::getenv("TPM_EXPECTED_DPI");
    return text && *text ? std::atoi(text) : 96;
}
