#pragma once
// gtest prints what an automatic run could not keep by its step, path and
// error rather than by its bytes.
#include <ostream>

#include "common/Text.h"
#include "profiles/KeepFailure.h"

inline void PrintTo(const KeepFailure& failure, std::ostream* os) {
    *os << "{step " << static_cast<int>(failure.step) << ", " << Utf8FromWide(failure.path) << ", error "
        << failure.error << "}";
}
