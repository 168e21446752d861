#pragma once
// A status sink that keeps what it is told, for tests: each line with its
// kind, in order, and the message boxes apart.
#include <string>
#include <vector>

#include "profiles/StatusSink.h"

struct StatusLine {
    enum class Kind { Error, Success, Notice, Message } kind;
    std::wstring text;
    bool operator==(const StatusLine&) const = default;
};

class RecordingStatus : public StatusSink {
public:
    void StatusError(std::wstring_view m) override { lines.push_back({StatusLine::Kind::Error, std::wstring(m)}); }
    void StatusSuccess(std::wstring_view m) override { lines.push_back({StatusLine::Kind::Success, std::wstring(m)}); }
    void StatusNotice(std::wstring_view m) override { lines.push_back({StatusLine::Kind::Notice, std::wstring(m)}); }
    void ShowMessage(std::wstring_view m) override { lines.push_back({StatusLine::Kind::Message, std::wstring(m)}); }

    std::vector<StatusLine> lines;
};

inline StatusLine Error(std::wstring text) { return {StatusLine::Kind::Error, std::move(text)}; }
inline StatusLine Success(std::wstring text) { return {StatusLine::Kind::Success, std::move(text)}; }
inline StatusLine Notice(std::wstring text) { return {StatusLine::Kind::Notice, std::move(text)}; }
inline StatusLine Message(std::wstring text) { return {StatusLine::Kind::Message, std::move(text)}; }

// For readable failures: gtest prints wide strings in quotes.
inline void PrintTo(const StatusLine& line, std::ostream* os) {
    static const char* kinds[] = {"Error", "Success", "Notice", "Message"};
    *os << kinds[static_cast<int>(line.kind)] << "(";
    for (wchar_t c : line.text) *os << (c < 128 ? static_cast<char>(c) : '?');
    *os << ")";
}
