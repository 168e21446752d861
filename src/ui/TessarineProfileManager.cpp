#include "ui/TessarineProfileManager.h"

#include <richedit.h>

#include "win/Application.h"
#include "win/Resources.h"
#include "common/OwnPath.h"
#include "common/RunMode.h"
#include "common/StartSteps.h"
#include "common/Text.h"
#include "common/WindowText.h"
#include "profiles/AutoBackup.h"
#include "profiles/BeforeSwitch.h"
#include "profiles/FolderLock.h"
#include "profiles/KeptRestore.h"
#include "profiles/ProfileBackup.h"
#include "profiles/ProfileExport.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ProfileSwitch.h"
#include "profiles/ProfileTime.h"
#include "ui/formEnterName.h"
#include "ui/GlyphButton.h"
#include "ui/GroupFrame.h"
#include "ui/ProfileRow.h"
#include "ui/RestoreOptions.h"
#include "ui/formInfo.h"

namespace {
using Id = TformManager::ControlId;
constexpr FontSpec kLargeBold{16, true};
constexpr FontSpec kLarge{16, false};
constexpr FontSpec kPaneFont{9, false};

constexpr wchar_t kDockRunningTryAgain[] = L"Tessarine is currently running. Please close it, then try again!";

// In tab order: btBackup, ListBox1, btRestore, btDelete, btInfo, the restore
// options, RichEdit1; the labels and the logo take no focus.
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
// The large labels are one line high: their text stays on that line, never
// wrapped out of sight below it.
constexpr DWORD kLargeLabel = SS_LEFTNOWORDWRAP | SS_NOPREFIX;
constexpr ControlSpec kControls[] = {
    {Id::idBtBackup, L"Button", L"Backup current profile", 147, 8, 169, 25, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    // Its rows show each profile's time beside the name; its items stay the
    // names, which everything that reads the list reads.
    {Id::idListBox1, L"ListBox", L"", 147, 56, 209, 81,
     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
     WS_EX_CLIENTEDGE},
    {Id::idBtRestore, L"Button", L"Restore selected profile and start Tessarine", 147, 240, 209, 25,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idBtDelete, L"Button", L"Delete selected profile", 147, 272, 209, 25, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    // Owner-drawn for its question-mark glyph.
    {Id::idBtInfo, L"Button", L" ", 323, 8, 33, 25, BS_OWNERDRAW | WS_TABSTOP | WS_GROUP},
    // The restore options: three radio buttons inside the frame 147, 144,
    // 209 x 89. They share the frame's height below its caption line evenly,
    // 23 pixels each from 14 pixels below its top, 8 pixels in from its left.
    // The frame comes after them so that it lies beneath them; it draws
    // itself (see GroupFrame.h) and never over them.
    {Id::idRadio0, L"Button", kRestoreOptionCaptions[0], 155, 158, 199, 23, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idRadio1, L"Button", kRestoreOptionCaptions[1], 155, 181, 199, 23, BS_AUTORADIOBUTTON},
    {Id::idRadio2, L"Button", kRestoreOptionCaptions[2], 155, 204, 199, 23, BS_AUTORADIOBUTTON},
    {Id::idRadioGroup1, L"Static", L"Restore options   ", 147, 144, 209, 89, SS_OWNERDRAW | WS_CLIPSIBLINGS | WS_GROUP},
    // The status pane is made with the window: every run writes its lines
    // there, also one that never shows the window.
    {Id::idRichEdit1, MSFTEDIT_CLASS, L"", 8, 224, 129, 73,
     ES_MULTILINE | ES_READONLY | ES_NOHIDESEL | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
     WS_EX_CLIENTEDGE, kPaneFont, 0, true},
    {Id::idLabel1, L"Static", L"Backups:", 147, 40, 43, 13, kLabel},
    {Id::idLabel2, L"Static", L"Tessarine", 8, 144, 124, 19, kLargeLabel, 0, kLargeBold},
    {Id::idLabel3, L"Static", L"Profile Manager", 8, 168, 110, 19, kLargeLabel, 0, kLarge},
    {Id::idLabel4, L"Static", L"v2.3", 8, 192, 31, 19, kLargeLabel, 0, kLarge},
    // The logo, drawn by the window: centred in the frame and not scaled, so
    // the 128-pixel picture loses its outer 3 to 4 pixels, which are clear.
    {Id::idJvImage1, L"Static", L"", 8, 8, 121, 121, SS_OWNERDRAW},
};

// The pictures at each scale they were drawn for.
constexpr PictureSource kLogoSources[] = {
    {128, IDB_LOGO}, {160, IDB_LOGO_160}, {192, IDB_LOGO_192}, {256, IDB_LOGO_256}};
constexpr PictureSource kHelpSources[] = {
    {18, IDB_HELP}, {23, IDB_HELP_23}, {27, IDB_HELP_27}, {36, IDB_HELP_36}};
constexpr int kLogoSize = 128;
constexpr int kGlyphSize = 18;
constexpr int kGlyphGap = 4;  // between the glyph and the caption
constexpr int kGroupCaptionIndent = 8;  // the restore options' caption, from the frame's left edge
constexpr int kRowMargin = 2;  // a profile row's text, from the row's ends

// The right-hand column grows where a caption needs more room: the buttons,
// the list and the restore options widen, the help button keeps its place
// at the column's right edge. The left column keeps its place.
constexpr int kColumnWidening[] = {Id::idBtBackup, Id::idListBox1, Id::idRadioGroup1, Id::idRadio0,
                                   Id::idRadio1,   Id::idRadio2,   Id::idBtRestore,    Id::idBtDelete};
constexpr int kColumnEdge[] = {Id::idBtInfo};
constexpr FormSpec kForm{
    L"TformManager", L"Tessarine Profile Manager", 375, 336, {11, false}, {kColumnWidening, kColumnEdge}};
}  // namespace

TformManager::TformManager(TForm1& enterName, TForm2& info)
    : Form(kForm, kControls),
      enterName_(enterName),
      info_(info),
      program_(OwnExecutablePath()),
      dock_(DockFolder::OfThisProgram()),
      profileMenu_(*this, enterName, dock_, program_, *this),
      logInItem_(dock_, program_),
      systemDock_(dock_.DockExecutable(), dock_.Program(), Application::Instance().Handle()) {}

TformManager::~TformManager() = default;

void TformManager::ShowMessage(std::wstring_view text) { Application::Instance().ShowMessage(text); }

void TformManager::FormCreate() {
    statusLog_.Attach(Control(Id::idRichEdit1));

    Application& app = Application::Instance();
    if (IsAutoMode(app.Arguments())) {
        // Auto mode: no window at all, only message boxes. The quit is posted
        // whatever happens, or the program would stay on unseen.
        AutomaticBackupResult result;
        bool ended = false;
        GuardHandler([&] {
            result = RunAutomaticBackup(dock_, systemDock_, *this);
            ended = true;
        });
        // A backup that could not be kept is told here, once the dock has
        // started and the folder's turn is over: nobody looks at the status
        // pane of a run at log-in, which is never shown.
        if (const std::wstring text = result.MessageText(); !text.empty())
            GuardHandler([&] { app.ShowMessageInFront(text); });
        app.Terminate(ended ? result.ExitCode() : kBackupIncompleteExitCode);
        return;
    }
    if (const auto command = RestoreCommandOf(app.Arguments())) {
        // No window either; the exit code says how the switch went. It is
        // posted whatever happens, as for the automatic run.
        auto result = SwitchResult::UnexpectedError;
        GuardHandler([&] {
            std::optional<RestoreScope> scope;
            if (command->scopeIndex) scope = RestoreScopeOfIndex(*command->scopeIndex);
            result = SwitchToProfile(dock_, command->name, scope, systemDock_, *this);
        });
        app.Terminate(static_cast<int>(result));
        return;
    }
    if (const auto command = ExportCommandOf(app.Arguments())) {
        auto result = ExportResult::UnexpectedError;
        GuardHandler([&] { result = ExportToFile(dock_, command->name, command->file, command->understood, *this); });
        app.Terminate(static_cast<int>(result));
        return;
    }
    // The pane takes its font before its first line.
    PrepareForShowing();
    statusLog_.Reset();
    StepEnded("status pane");
    // A crash may have cut off a change of several folders, a restore or its
    // keep: put right before the list is read, and told in the pane. The
    // runs without a window do it in their own turn, telling it in their box.
    ClearLeftoversAtStart(dock_, *this);
    StepEnded("leftovers");
    app.showMainWindow = true;
    Show();
}

void TformManager::FormShow() {
    if (systemDock_.IsDockRunning()) {
        ShowMessage(L"Tessarine is currently running. Please close it, then start Profile Manager again!");
        Application::Instance().Terminate();
        return;
    }
    StepEnded("dock check");
    RefreshBackupList();
    StepEnded("list");
    TellWhereDockFilesAre(dock_, *this);
}

void TformManager::OnCommand(int id, int notification, HWND) {
    if (notification != BN_CLICKED) return;
    switch (id) {
    case Id::idBtBackup: btBackupClick(); break;
    case Id::idBtRestore: btRestoreClick(); break;
    case Id::idBtDelete: btDeleteClick(); break;
    case Id::idBtInfo: btInfoClick(); break;
    }
}

void TformManager::btBackupClick() {
    if (systemDock_.IsDockRunning()) {
        StatusError(L"Tessarine running! No Backups done.");
        ShowMessage(kDockRunningTryAgain);
        return;
    }
    const int result = enterName_.ShowModal();
    const std::wstring name = enterName_.Text();
    // The turn is taken only now: a dialog waiting for a name never holds
    // up another run.
    if (result == mrOk && !name.empty()) InFolderTurn(dock_, *this, [&] { BackupProfile(dock_, name, *this); });
    RefreshBackupList();
}

void TformManager::btRestoreClick() {
    // From the dock check to the dock start, so that no other run starts a
    // dock in between; the message box waits until the turn is over.
    FolderTurn turn(dock_, *this);
    if (!turn) {
        ReportNoTurn(*this, *turn.Refused());
        return;
    }
    if (systemDock_.IsDockRunning()) {
        turn.Release();
        StatusError(L"Tessarine running! Nothing restored.");
        ShowMessage(kDockRunningTryAgain);
        return;
    }
    const std::wstring name = SelectedProfile();
    if (name.empty()) return;
    const RestoreScope scope = RestoreScopeOfIndex(RadioGroupIndex());
    // The kept profile can be restored at once, from where it is listed.
    if (RestoreAndStartDock(dock_, name, scope, systemDock_, *this) == KeepResult::Kept) ListProfilesSelecting(name);
}

void TformManager::btDeleteClick() {
    const std::wstring name = SelectedProfile();
    if (!name.empty()) InFolderTurn(dock_, *this, [&] { DeleteProfile(dock_, name, *this); });
    RefreshBackupList();
}

void TformManager::btInfoClick() { info_.ShowModal(); }

void TformManager::ListProfilesSelecting(const std::wstring& name) {
    ReplaceProfiles(ListedProfilesWithTimes(dock_));
    HWND list = Control(Id::idListBox1);
    ::SendMessageW(list, LB_SETCURSEL, ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                      reinterpret_cast<LPARAM>(name.c_str())), 0);
}

bool TformManager::OnContextMenu(HWND window, POINT at) { return profileMenu_.OnContextMenu(window, at); }

void TformManager::OnInitMenuPopup(HMENU, bool systemMenu) {
    if (systemMenu) logInItem_.ShowStateIn(Handle());
}

bool TformManager::OnSysCommand(UINT command) { return logInItem_.Run(command, *this); }

void TformManager::RefreshBackupList() { ::RefreshBackupList(dock_, *this, *this); }

void TformManager::ReplaceProfiles(const std::vector<ListedProfile>& profiles) {
    HWND list = Control(Id::idListBox1);
    // One redraw for the whole list, however many profiles there are.
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    ::SendMessageW(list, LB_INITSTORAGE, profiles.size(), 0);
    profileTimes_.clear();
    profileTimes_.reserve(profiles.size());
    for (const ListedProfile& profile : profiles) {
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(profile.name.c_str()));
        profileTimes_.push_back(profile.lastWrite);
    }
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

int TformManager::RadioGroupIndex() const {
    for (int index = 0; index < 3; ++index)
        if (::SendMessageW(Control(Id::idRadio0 + index), BM_GETCHECK, 0, 0) == BST_CHECKED) return index;
    return 0;
}

std::wstring TformManager::SelectedProfile() const {
    HWND list = Control(Id::idListBox1);
    const LRESULT selected = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (selected == LB_ERR) return {};
    return ListItemText(list, static_cast<int>(selected));
}

void TformManager::ApplyListItemHeight() {
    // Measured in the font the list has now: called once the controls have
    // their fonts for the window's DPI.
    HWND list = Control(Id::idListBox1);
    ::SendMessageW(list, LB_SETITEMHEIGHT, 0, ProfileRowHeightOf(list, Dpi()));
}

void TformManager::LoadPictures() {
    logo_ = Picture::Load(kLogoSources, Scale(kLogoSize));
    help_ = Picture::Load(kHelpSources, Scale(kGlyphSize));
    helpGreyed_ = help_.Greyed();
}

void TformManager::OnPrepareForShowing() {
    PassTabOn(Control(Id::idRichEdit1));
    logInItem_.AddTo(Handle());
    ::SendMessageW(Control(Id::idRadio0), BM_SETCHECK, BST_CHECKED, 0);
    ApplyListItemHeight();
    // A picture that cannot be shown is reported and left blank; the program
    // works without it.
    GuardHandler([&] { LoadPictures(); });
}

void TformManager::OnDpiChanged() {
    ApplyListItemHeight();
    // Drawn afresh for the new scale, not stretched from the old one.
    if (logo_) GuardHandler([&] { LoadPictures(); });
}

bool TformManager::OnDrawItem(const DRAWITEMSTRUCT& item) {
    switch (item.CtlID) {
    case Id::idJvImage1: {
        ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
        const int width = item.rcItem.right - item.rcItem.left;
        const int height = item.rcItem.bottom - item.rcItem.top;
        logo_.Draw(item.hDC, item.rcItem.left + (width - logo_.Width()) / 2,
                   item.rcItem.top + (height - logo_.Height()) / 2, item.rcItem);
        return true;
    }
    case Id::idRadioGroup1: DrawGroupFrame(item, Scale(kGroupCaptionIndent)); return true;
    case Id::idBtInfo: DrawGlyphButton(item, help_, helpGreyed_, Scale(kGlyphGap)); return true;
    case Id::idListBox1: {
        // Formatted as the row is painted: only the rows in sight, and in
        // the user's format of the moment.
        const bool known = item.itemID < profileTimes_.size();
        DrawProfileRow(item, known ? ProfileTimeText(profileTimes_[item.itemID], LOCALE_USER_DEFAULT) : L"",
                       Scale(kRowMargin));
        return true;
    }
    }
    return false;
}

bool TformManager::OnDialogKey(const MSG& key) {
    if (profileMenu_.OnListKey(key)) return true;
    // No button is the default or the cancel one. Enter presses the focused
    // button, the help button too, which draws its own face.
    return NoDefaultButtons(key, {Id::idBtBackup, Id::idBtRestore, Id::idBtDelete, Id::idBtInfo});
}
