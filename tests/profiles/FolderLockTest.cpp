// The dock folder's lock: one turn for every spelling of one folder and two
// for two folders, held by one run, waited for by the next, taken over where
// a power cut left its file, not shared between two folders, and no turn at
// all where its file cannot be made; message boxes come only after the
// turn; the start's clearing of leftovers keeps away from another run's
// copies.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sddl.h>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "common/Text.h"
#include "profiles/Disk.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileOperations.h"
#include "support/CaseNames.h"
#include "support/RecordingStatus.h"
#include "support/TempDockFolder.h"

namespace {
using Lines = std::vector<StatusLine>;

const std::wstring kBusyLine = L"Another run of the program is busy with the dock's files! Nothing done.";
const std::wstring kBusyMessage =
    L"Another run of the Profile Manager is busy with this dock's files, so nothing was changed. Please try again "
    L"in a moment.";

// A folder with a long name, which has a short (8.3) name beside it.
struct LongNamedFolder {
    TempDockFolder parent;
    std::wstring path = parent.Path() + L"Tessarine Dock Folder\\";
    LongNamedFolder() { MakeFolder(path); }
};

std::wstring ShortForm(const std::wstring& path) {
    wchar_t out[MAX_PATH * 4];
    const DWORD length = ::GetShortPathNameW(path.c_str(), out, MAX_PATH * 4);
    return std::wstring(out, length);
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(::towupper(c));
    return text;
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
    return text;
}

std::wstring WithoutSeparator(std::wstring path) {
    path.pop_back();
    return path;
}

struct SpellingCase {
    const char* what;
    std::function<std::wstring(const std::wstring&)> spell;  // from the path with its trailing separator
};

const SpellingCase kSpellings[] = {
    {"without the trailing separator", WithoutSeparator},
    {"in upper case", Upper},
    {"in lower case", Lower},
    {"with forward slashes",
     [](std::wstring p) {
         for (wchar_t& c : p)
             if (c == L'\\') c = L'/';
         return p;
     }},
    {"with the literal prefix", [](const std::wstring& p) { return L"\\\\?\\" + p; }},
    {"through its parent and back", [](const std::wstring& p) { return p + L"..\\Tessarine Dock Folder\\"; }},
    {"by its short name", [](const std::wstring& p) { return ShortForm(p); }},
};

// A turn taken through one spelling of the folder makes every other
// spelling wait.
class OneFolderOneTurn : public testing::TestWithParam<SpellingCase> {};

TEST_P(OneFolderOneTurn, IsKeptFromEverySpelling) {
    const LongNamedFolder folder;
    const std::wstring other = GetParam().spell(folder.path);
    ASSERT_NE(other, folder.path);
    const FolderTurn held(folder.path);
    ASSERT_TRUE(held);
    const FolderTurn second(other, 0);
    EXPECT_FALSE(second) << Utf8FromWide(other);
    EXPECT_TRUE(second.Refused() && second.Refused()->keptByAnother) << Utf8FromWide(other);
}

INSTANTIATE_TEST_SUITE_P(Table, OneFolderOneTurn, testing::ValuesIn(kSpellings), NamedByWhat());

TEST(FolderTurn, TwoFoldersNeverWaitForEachOther) {
    const LongNamedFolder folder;
    const std::wstring parent = folder.parent.Path();
    const FolderTurn held(folder.path);
    ASSERT_TRUE(held);
    for (const std::wstring& other : {parent, parent + L"Tessarine Dock Folder2\\", parent + L"Tessarine Dock\\",
                                      folder.path + L"profiles\\"}) {
        MakeFolder(other);
        EXPECT_TRUE(FolderTurn(other, 0)) << Utf8FromWide(other);
    }
}

// Runs work on a thread of its own, as another run of the program would.
void OnAnotherThread(const std::function<void()>& work) { std::thread(work).join(); }

TEST(FolderTurn, IsWaitedForWhileHeldAndTakenOnceGiven) {
    const TempDockFolder folder;
    FolderTurn first(folder.Path());
    ASSERT_TRUE(first);
    bool second = true;
    DWORD waited = 0;
    OnAnotherThread([&] {
        const ULONGLONG start = ::GetTickCount64();
        second = static_cast<bool>(FolderTurn(folder.Path(), 300));
        waited = static_cast<DWORD>(::GetTickCount64() - start);
    });
    EXPECT_FALSE(second) << "two runs had the folder at once";
    EXPECT_GE(waited, 250u) << "the second run did not wait";

    // Another spelling of the folder waits as well; another folder does not.
    const TempDockFolder other;
    bool sameFolder = true, otherFolder = false;
    OnAnotherThread([&] {
        sameFolder = static_cast<bool>(FolderTurn(Upper(WithoutSeparator(folder.Path())), 0));
        otherFolder = static_cast<bool>(FolderTurn(other.Path(), 0));
    });
    EXPECT_FALSE(sameFolder);
    EXPECT_TRUE(otherFolder) << "two dock folders wait for each other";

    first.Release();
    OnAnotherThread([&] { second = static_cast<bool>(FolderTurn(folder.Path(), 0)); });
    EXPECT_TRUE(second) << "the turn was not given back";
}

// A power cut can leave the turn's file on the disk, where nobody holds it:
// the next run takes the turn at once, and the file goes with the turn.
TEST(FolderTurn, AFileLeftByAPowerCutIsTakenOver) {
    const TempDockFolder folder;
    const std::wstring file = FolderTurnFile(folder.Dock());
    WriteFileBytes(file, "");
    const ULONGLONG start = ::GetTickCount64();
    {
        const FolderTurn turn(folder.Path(), 2000);
        EXPECT_TRUE(turn) << "a turn's file that nobody held was waited for";
        EXPECT_LT(::GetTickCount64() - start, 1000u);
    }
    EXPECT_FALSE(FileExists(file)) << "the turn's file stayed after the turn";
}

// Where the turn's file cannot be made, no waiting mends it: there is no
// turn, at once, and what runs in the turn does not run but says why. A run
// that went on without the turn would work beside another, and start a dock
// of its own.
struct NoTurnCase {
    const char* what;
    // Readies the folder and gives the program folder to take the turn of.
    std::function<std::wstring(const TempDockFolder&)> arrange;
    DWORD error;
};

const NoTurnCase kNoTurnCases[] = {
    {"a folder of its name",
     [](const TempDockFolder& f) {
         MakeFolder(FolderTurnFile(f.Dock()));
         return f.Path();
     },
     ERROR_ACCESS_DENIED},
    {"a dock folder that is gone", [](const TempDockFolder& f) { return f.Path() + L"gone\\"; }, ERROR_PATH_NOT_FOUND},
};

class NoTurnAtAll : public testing::TestWithParam<NoTurnCase> {};

TEST_P(NoTurnAtAll, IsToldAtOnceAndNothingRuns) {
    const TempDockFolder folder;
    const DockFolder dock(GetParam().arrange(folder));
    const std::wstring file = FolderTurnFile(dock);
    std::optional<NoTurn> refused;
    {
        const ULONGLONG start = ::GetTickCount64();
        const FolderTurn turn(dock, 3000);
        EXPECT_LT(::GetTickCount64() - start, 1500u) << "it waited for what no waiting mends";
        EXPECT_FALSE(turn) << "a run went on without the turn";
        refused = turn.Refused();
    }
    EXPECT_EQ(refused, std::optional<NoTurn>(NoTurn{false, GetParam().error, file}));

    RecordingStatus status;
    bool operationRan = false;
    EXPECT_FALSE(RunInFolderTurn(dock, status, [&](StatusSink&) { operationRan = true; }));
    EXPECT_FALSE(operationRan);
    ASSERT_EQ(status.lines.size(), 2u);
    EXPECT_EQ(status.lines[0],
              Error(L"Could not make sure that no other run works on the dock's files! Nothing done."));
    EXPECT_EQ(status.lines[1].kind, StatusLine::Kind::Message);
    const std::wstring box = status.lines[1].text;
    EXPECT_TRUE(box.starts_with(L"Nothing was changed: the Profile Manager could not make sure that no other run of "
                                L"it works on this dock's files at the same time. The file " + Quoted(file)))
        << Utf8FromWide(box);
    EXPECT_TRUE(box.ends_with(SystemErrorText(GetParam().error))) << Utf8FromWide(box);

    // The try that tells nothing gives the same reason, and runs nothing.
    EXPECT_EQ(TryInFolderTurn(dock, status, [&](StatusSink&) { operationRan = true; }), refused);
    EXPECT_FALSE(operationRan);
    EXPECT_EQ(status.lines.size(), 2u) << "the untold try said something";
}

INSTANTIATE_TEST_SUITE_P(Table, NoTurnAtAll, testing::ValuesIn(kNoTurnCases), NamedByWhat());

// Holds the folder's turn on a thread of its own, as another run at work
// does, until it is destroyed.
class OtherRunAtWork {
public:
    explicit OtherRunAtWork(const std::wstring& folder)
        : thread_([this, folder] {
              FolderTurn turn(folder);
              taken_.set_value();
              done_.get_future().wait();
          }) {
        taken_.get_future().wait();
    }
    ~OtherRunAtWork() {
        done_.set_value();
        thread_.join();
    }

private:
    std::promise<void> taken_, done_;
    std::thread thread_;
};

// A sink that, at each message box, asks from another thread whether the
// folder is free, as a run waiting for its turn would.
class CheckingStatus : public RecordingStatus {
public:
    explicit CheckingStatus(std::wstring folder) : folder_(std::move(folder)) {}
    void ShowMessage(std::wstring_view text) override {
        RecordingStatus::ShowMessage(text);
        OnAnotherThread([&] { freeAtEachBox.push_back(static_cast<bool>(FolderTurn(folder_, 0))); });
    }
    std::vector<bool> freeAtEachBox;

private:
    std::wstring folder_;
};

TEST(RunInFolderTurn, ShowsTheOperationsMessagesOnlyWhenTheTurnIsOver) {
    const TempDockFolder folder;
    CheckingStatus status(folder.Path());
    const bool ran = RunInFolderTurn(folder.Dock(), status, [&](StatusSink& inTurn) {
        inTurn.StatusError(L"a line");
        inTurn.ShowMessage(L"a box");
        EXPECT_EQ(status.lines, Lines{Error(L"a line")}) << "a line waited, or a box came inside the turn";
        inTurn.StatusSuccess(L"another line");
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(status.lines, (Lines{Error(L"a line"), Success(L"another line"), Message(L"a box")}));
    EXPECT_EQ(status.freeAtEachBox, std::vector<bool>{true}) << "a box was shown while the folder was held";
}

// The whole wait of 30 seconds is the real program's to show
// (TakingTurns.WhenAnotherRunKeepsTheFolderNothingIsChanged); here a short
// one stands for it.
TEST(RunInFolderTurn, WhenAnotherRunKeepsTheFolderRunsNothingAndSaysSo) {
    constexpr DWORD kWaitMs = 1500;
    const TempDockFolder folder;
    std::optional<OtherRunAtWork> other(std::in_place, folder.Path());
    RecordingStatus status;
    bool operationRan = false;
    const ULONGLONG start = ::GetTickCount64();
    const bool ran = RunInFolderTurn(folder.Dock(), status, [&](StatusSink&) { operationRan = true; }, kWaitMs);
    const ULONGLONG waited = ::GetTickCount64() - start;
    other.reset();

    EXPECT_FALSE(ran);
    EXPECT_FALSE(operationRan);
    EXPECT_GE(waited, kWaitMs - 100) << "it gave up before the wait was over";
    EXPECT_LT(waited, kWaitMs + 2000) << "it waited on after the wait was over";
    EXPECT_EQ(status.lines, (Lines{Error(kBusyLine), Message(kBusyMessage)}));
}

// The start's clearing of leftovers: copies another run has staged and not
// yet put in place look the same as a crash's; they stay while that run
// has the folder, and the start does not wait for it.
TEST(RemoveLeftoverCopies, LeavesAnotherRunsCopiesAndDoesNotWait) {
    const TempDockFolder folder;
    const std::wstring staged = folder.Path() + TemporaryNameFor(L"Settings.xml", 0x4C48F1D9);
    WriteFileBytes(staged, "staged by another run");

    std::optional<OtherRunAtWork> other(std::in_place, folder.Path());
    const ULONGLONG start = ::GetTickCount64();
    RemoveLeftoverCopies(folder.Dock());
    const ULONGLONG waited = ::GetTickCount64() - start;
    const bool stayedWhileHeld = FileExists(staged);
    other.reset();

    EXPECT_TRUE(stayedWhileHeld) << "a copy of another run at work was removed";
    EXPECT_LT(waited, 2000u) << "the start waited for the other run";
    RemoveLeftoverCopies(folder.Dock());
    EXPECT_FALSE(FileExists(staged)) << "a crash's copy stayed once the folder was free";
}

// An elevated run makes its files for the administrators alone where the
// folder hands nothing down, unless told otherwise: the turn's file says who
// may open it, the user (whose elevated and normal runs share the account)
// and the system, and carries the integrity level a normal run has.
TEST(FolderTurn, LetsTheUsersElevatedAndNormalRunsShareTheLock) {
    const TempDockFolder folder;
    const FolderTurn turn(folder.Path());
    ASSERT_TRUE(turn);
    const std::wstring file = FolderTurnFile(folder.Dock());

    constexpr SECURITY_INFORMATION kWhat = DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION;
    DWORD size = 0;
    ::GetFileSecurityW(file.c_str(), kWhat, nullptr, 0, &size);
    std::vector<std::uint8_t> descriptor(size);
    ASSERT_TRUE(size && ::GetFileSecurityW(file.c_str(), kWhat, descriptor.data(), size, &size))
        << "the turn's file is not there while the turn is held";
    wchar_t* text = nullptr;
    ASSERT_TRUE(::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1, kWhat,
                                                                       &text, nullptr));
    const std::wstring sddl = text;
    ::LocalFree(text);

    HANDLE rawToken = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken));
    const UniqueHandle token(rawToken);
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> user(size);
    ASSERT_TRUE(::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size));
    ASSERT_TRUE(::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &text));
    const std::wstring sid = text;
    ::LocalFree(text);

    // Who may open it: the user and the system, no one else.
    const std::wstring grants = sddl.substr(0, sddl.find(L"S:"));
    EXPECT_TRUE(grants.starts_with(L"D:")) << Utf8FromWide(sddl);
    EXPECT_NE(grants.find(L";;;" + sid + L")"), std::wstring::npos) << Utf8FromWide(sddl);
    EXPECT_NE(grants.find(L";;;SY)"), std::wstring::npos) << Utf8FromWide(sddl);
    size_t entries = 0;
    for (size_t at = 0; (at = grants.find(L"(A;", at)) != std::wstring::npos; ++at) ++entries;
    EXPECT_EQ(entries, 2u) << Utf8FromWide(sddl);
    // The integrity level, where the system keeps one (Windows does, Wine
    // does not): medium, which a normal run has.
    if (sddl.find(L"S:") != std::wstring::npos) {
        EXPECT_NE(sddl.find(L"(ML;;NW;;;ME)"), std::wstring::npos) << Utf8FromWide(sddl);
    }
}
}  // namespace
