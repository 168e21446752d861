#pragma once
// For readable failures of the tests that read "/restore NAME" back: the
// name as UTF-8 and the restore options' index.
#include <ostream>
#include <string>

#include "common/RunMode.h"
#include "common/Text.h"

inline void PrintTo(const RestoreCommand& command, std::ostream* os) {
    *os << "{\"" << Utf8FromWide(command.name) << "\", "
        << (command.scopeIndex ? std::to_string(*command.scopeIndex) : "not understood") << "}";
}
