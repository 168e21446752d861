#pragma once
// For readable failures of the tests that read "/restore NAME" and
// "/export NAME FILE" back: the texts as UTF-8, the restore options' index.
#include <ostream>
#include <string>

#include "common/RunMode.h"
#include "common/Text.h"

inline void PrintTo(const RestoreCommand& command, std::ostream* os) {
    *os << "{\"" << Utf8FromWide(command.name) << "\", "
        << (command.scopeIndex ? std::to_string(*command.scopeIndex) : "not understood") << "}";
}

inline void PrintTo(const ExportCommand& command, std::ostream* os) {
    *os << "{\"" << Utf8FromWide(command.name) << "\", \"" << Utf8FromWide(command.file) << "\""
        << (command.understood ? "" : ", not understood") << "}";
}
