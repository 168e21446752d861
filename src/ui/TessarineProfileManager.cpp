#include "ui/TessarineProfileManager.h"

#include <richedit.h>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "profiles/AutoBackup.h"
#include "profiles/ProfileOperations.h"
#include "ui/formEnterName.h"
#include "ui/formInfo.h"

namespace {
using Id = TformManager::ControlId;
constexpr FontSpec kLargeBold{16, true};
constexpr FontSpec kLarge{16, false};
constexpr FontSpec kPaneFont{9, false};

constexpr wchar_t kDockRunningTryAgain[] = L"Tessarine is currently running. Please close it, then try again!";

// In tab order: btBackup, ListBox1, btRestore, btDelete, btInfo, the restore
// options, RichEdit1; the labels take no focus.
constexpr ControlSpec kControls[] = {
    {Id::idBtBackup, L"Button", L"Backup current profile", 147, 8, 169, 25, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idListBox1, L"ListBox", L"", 147, 56, 209, 81,
     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE},
    {Id::idBtRestore, L"Button", L"Restore selected profile and start Tessarine", 147, 240, 209, 25,
     BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idBtDelete, L"Button", L"Delete selected profile", 147, 272, 209, 25, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idBtInfo, L"Button", L" ", 323, 8, 33, 25, BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idRadioGroup1, L"Button", L"Restore options   ", 147, 144, 209, 89, BS_GROUPBOX | WS_GROUP},
    // The items share the group's height below its caption evenly.
    {Id::idRadio0, L"Button", L"Dock Settings only", 155, 159, 199, 23, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP},
    {Id::idRadio1, L"Button", L"Dock Items and Docklets Data only", 155, 182, 199, 23, BS_AUTORADIOBUTTON},
    {Id::idRadio2, L"Button", L"Complete Profile", 155, 205, 199, 23, BS_AUTORADIOBUTTON},
    {Id::idRichEdit1, MSFTEDIT_CLASS, L"", 8, 224, 129, 73,
     ES_MULTILINE | ES_READONLY | ES_NOHIDESEL | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
     WS_EX_CLIENTEDGE, kPaneFont},
    {Id::idLabel1, L"Static", L"Backups:", 147, 40, 43, 13, SS_LEFT | SS_NOPREFIX},
    {Id::idLabel2, L"Static", L"Tessarine", 8, 144, 124, 19, SS_LEFT | SS_NOPREFIX, 0, kLargeBold},
    {Id::idLabel3, L"Static", L"Profile Manager", 8, 168, 110, 19, SS_LEFT | SS_NOPREFIX, 0, kLarge},
    {Id::idLabel4, L"Static", L"v2.3", 8, 192, 31, 19, SS_LEFT | SS_NOPREFIX, 0, kLarge},
};

constexpr FormSpec kForm{L"TformManager", L"Tessarine Profile Manager", 375, 336, {11, false}};
}  // namespace

TformManager::TformManager(TForm1& enterName, TForm2& info)
    : Form(kForm, kControls),
      enterName_(enterName),
      info_(info),
      dock_(DockFolder::OfThisProgram()),
      systemDock_(dock_.Program(), nullptr) {}

void TformManager::ShowMessage(std::wstring_view text) { Application::Instance().ShowMessage(text); }

void TformManager::FormCreate() {
    statusLog_.Attach(Control(Id::idRichEdit1));
    ::SendMessageW(Control(Id::idRadio0), BM_SETCHECK, BST_CHECKED, 0);
    ApplyListItemHeight();
    systemDock_ = SystemDock(dock_.Program(), Application::Instance().Handle());

    Application& app = Application::Instance();
    if (IsAutoMode(::GetCommandLineW())) {
        // Auto mode: no window at all, only message boxes.
        RunAutomaticBackup(dock_, systemDock_, *this);
        app.Terminate();
        return;
    }
    statusLog_.Reset();
    app.showMainForm = true;
    Show();
}

void TformManager::FormShow() {
    if (systemDock_.IsDockRunning()) {
        ShowMessage(L"Tessarine is currently running. Please close it, then start Profile Manager again!");
        Application::Instance().Terminate();
        return;
    }
    RefreshBackupList();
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
    if (result == mrOk && !name.empty()) BackupProfile(dock_, name, *this);
    RefreshBackupList();
}

void TformManager::btRestoreClick() {
    if (systemDock_.IsDockRunning()) {
        StatusError(L"Tessarine running! Nothing restored.");
        ShowMessage(kDockRunningTryAgain);
        return;
    }
    const std::wstring name = SelectedProfile();
    if (name.empty()) return;
    if (RestoreProfile(dock_, name, RestoreScopeOfIndex(RadioGroupIndex()), *this))
        StatusSuccess(L"Profile restored.");
    // The dock is started also after a failed restore: it was running before
    // the user closed it for us.
    systemDock_.StartDock();
}

void TformManager::btDeleteClick() {
    const std::wstring name = SelectedProfile();
    if (!name.empty()) DeleteProfile(dock_, name, *this);
    RefreshBackupList();
}

void TformManager::btInfoClick() { info_.ShowModal(); }

void TformManager::RefreshBackupList() { ::RefreshBackupList(dock_, *this, *this); }

void TformManager::ReplaceProfiles(const std::vector<std::wstring>& names) {
    HWND list = Control(Id::idListBox1);
    // One redraw for the whole list, however many profiles there are.
    ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    ::SendMessageW(list, LB_INITSTORAGE, names.size(), 0);
    for (const std::wstring& name : names)
        ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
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
    const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, selected, 0);
    std::wstring name(static_cast<size_t>(length) + 1, L'\0');
    ::SendMessageW(list, LB_GETTEXT, selected, reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<size_t>(length));
    return name;
}

void TformManager::ApplyListItemHeight() {
    ::SendMessageW(Control(Id::idListBox1), LB_SETITEMHEIGHT, 0, Scale(13));
}

void TformManager::OnDpiChanged() { ApplyListItemHeight(); }

void TformManager::OnPaint(HDC) {}
