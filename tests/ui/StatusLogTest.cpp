// The status log in a real rich-edit pane: text and colours read back from
// the control.
#include <windows.h>
#include <richedit.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/StatusLog.h"

namespace {
// Drives a StatusLog attached to a rich-edit window that is created for each test and never shown.
// The tests write through log_ and read the result back by sending messages to pane_, so they see
// what the control holds and not what the log believes it wrote. Reading a colour moves the
// control's selection, so a test that checks the caret has to do so before it calls LineColour.
class StatusLogTest : public testing::Test {
protected:
    // Loading Msftedit.dll registers the MSFTEDIT_CLASS window class, so it has to come before
    // CreateWindowExW. The assertion ends the set-up before a null window could be attached.
    void SetUp() override {
        ::LoadLibraryW(L"Msftedit.dll");
        pane_ = ::CreateWindowExW(0, MSFTEDIT_CLASS, L"",
                                  WS_POPUP | ES_MULTILINE | ES_READONLY | ES_NOHIDESEL | WS_VSCROLL, 0, 0, 1200, 400,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(pane_, nullptr);
        log_.Attach(pane_);
    }
    void TearDown() override { ::DestroyWindow(pane_); }

    // The pane's text with CR LF line ends.
    std::wstring Text() const {
        // The control keeps a line end as one character; GTL_USECRLF counts it as two, to match
        // the text fetched below. The heading alone gives 16 + 2 = 18.
        GETTEXTLENGTHEX lengthQuery{GTL_USECRLF | GTL_NUMCHARS | GTL_PRECISE, 1200};
        const LRESULT length = ::SendMessageW(pane_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&lengthQuery), 0);
        // One character more for the terminating null that EM_GETTEXTEX writes; the resize to the
        // copied count drops it again.
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GETTEXTEX query{};
        // The size is in bytes, not characters: 19 characters for the heading alone make 38.
        query.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        query.flags = GT_USECRLF;
        query.codepage = 1200;
        const LRESULT copied =
            ::SendMessageW(pane_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&query), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(copied));
        return text;
    }

    // The colour of the text of a line (0-based); nullopt for the pane's own
    // colour.
    std::optional<COLORREF> LineColour(int line) const {
        // EM_LINEINDEX counts lines as displayed, so the index matches a message only while
        // nothing wraps at the pane's width.
        const LONG start = static_cast<LONG>(::SendMessageW(pane_, EM_LINEINDEX, line, 0));
        // EM_LINELENGTH takes a character position, not a line number, and leaves out the line
        // end.
        const LONG length = static_cast<LONG>(::SendMessageW(pane_, EM_LINELENGTH, start, 0));
        CHARRANGE range{start, start + length};
        ::SendMessageW(pane_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        CHARFORMAT2W format{};
        format.cbSize = sizeof format;
        const DWORD mask = static_cast<DWORD>(
            ::SendMessageW(pane_, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
        // The returned mask has CFM_COLOR only if the whole selection shares one colour.
        EXPECT_TRUE(mask & CFM_COLOR) << "line " << line << " has more than one colour";
        if (format.dwEffects & CFE_AUTOCOLOR) return std::nullopt;
        return format.crTextColor;
    }

    CHARRANGE Selection() const {
        CHARRANGE range{};
        ::SendMessageW(pane_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        return range;
    }

    // Without GTL_USECRLF a line end counts once, as it does in the selection's positions, so the
    // two can be compared.
    LONG Length() const {
        GETTEXTLENGTHEX query{GTL_NUMCHARS | GTL_PRECISE, 1200};
        return static_cast<LONG>(::SendMessageW(pane_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&query), 0));
    }

    HWND pane_ = nullptr;
    StatusLog log_;
};

TEST_F(StatusLogTest, ResetLeavesOnlyTheHeadingInThePanesColour) {
    log_.StatusError(L"old line");
    log_.Reset();
    EXPECT_EQ(Text(), L"Status-messages:\r\n");
    EXPECT_EQ(LineColour(0), std::nullopt);
}

TEST_F(StatusLogTest, EachWriterPrefixesAndColoursItsLine) {
    log_.Reset();
    log_.StatusError(L"Backup of Settings.xml failed!");
    log_.StatusSuccess(L"2 Backups loaded.");
    log_.StatusNotice(L"Could not find any Backups.");
    // An empty message still gets its prefix, which gives LineColour(4) two characters to read.
    log_.StatusError(L"");
    EXPECT_EQ(Text(),
              L"Status-messages:\r\n* Backup of Settings.xml failed!\r\n* 2 Backups loaded.\r\n"
              L"* Could not find any Backups.\r\n* \r\n");
    EXPECT_EQ(LineColour(0), std::nullopt);
    EXPECT_EQ(LineColour(1), RGB(255, 0, 0));
    EXPECT_EQ(LineColour(2), RGB(0, 128, 0));
    EXPECT_EQ(LineColour(3), RGB(128, 128, 0));
    EXPECT_EQ(LineColour(4), RGB(255, 0, 0));
}

TEST_F(StatusLogTest, CaretIsAtTheEndAfterEveryWrite) {
    log_.Reset();
    for (int i = 0; i < 3; ++i) {
        log_.StatusSuccess(L"line " + std::to_wstring(i));
        const CHARRANGE caret = Selection();
        EXPECT_EQ(caret.cpMin, caret.cpMax);
        EXPECT_EQ(caret.cpMin, Length());
    }
}

TEST_F(StatusLogTest, UserSelectionKeepsItsColourAndTheNewLineGetsItsOwn) {
    log_.Reset();
    log_.StatusSuccess(L"1 Backups loaded.");
    // The user selects the heading and part of the green line.
    CHARRANGE selected{3, 24};
    ::SendMessageW(pane_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&selected));
    // The heading and its line end fill positions 0 to 16, so the selection from 3 to 24 reaches
    // seven characters into the green line.
    log_.StatusError(L"Could not delete profile!");
    EXPECT_EQ(Text(), L"Status-messages:\r\n* 1 Backups loaded.\r\n* Could not delete profile!\r\n");
    EXPECT_EQ(LineColour(0), std::nullopt);
    EXPECT_EQ(LineColour(1), RGB(0, 128, 0));
    EXPECT_EQ(LineColour(2), RGB(255, 0, 0));
    // A caret the user left in the middle changes nothing either.
    CHARRANGE caret{5, 5};
    ::SendMessageW(pane_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    log_.StatusNotice(L"Could not find any Backups.");
    EXPECT_EQ(LineColour(0), std::nullopt);
    EXPECT_EQ(LineColour(3), RGB(128, 128, 0));
}

TEST_F(StatusLogTest, ThousandsOfLinesAllStay) {
    log_.Reset();
    const int lines = 4000;  // well past the rich edit's default 32K characters
    for (int i = 0; i < lines; ++i) log_.StatusSuccess(L"Backup \"profile-" + std::to_wstring(i) + L"\" succeeded.");
    const std::wstring text = Text();
    EXPECT_NE(text.find(L"* Backup \"profile-0\" succeeded.\r\n"), std::wstring::npos);
    EXPECT_TRUE(text.ends_with(L"* Backup \"profile-3999\" succeeded.\r\n"));
    EXPECT_EQ(Selection().cpMin, Length());
    EXPECT_EQ(LineColour(lines), RGB(0, 128, 0));
}
}  // namespace
