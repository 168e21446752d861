#pragma once
// The main window: the profile list, the backup, restore, delete and info
// buttons, the restore options and the status pane. It decides the run mode
// when it is created and, with the profile menu (ui/ProfileMenu) and the
// window menu's item (ui/LogInMenuItem) that it holds, is the only caller of
// the profile operations in interactive mode.
#include <string>
#include <vector>

#include "win/Form.h"
#include "dock/SystemDock.h"
#include "profiles/DockFolder.h"
#include "profiles/ProfileList.h"
#include "profiles/StatusSink.h"
#include "ui/LogInMenuItem.h"
#include "ui/Picture.h"
#include "ui/ProfileMenu.h"
#include "ui/StatusLog.h"

class TForm1;
class TForm2;

class TformManager : public Form, public StatusSink, public ProfileListView, private ProfileListWindow {
public:
    enum ControlId {
        idBtBackup = 100, idListBox1, idBtRestore, idBtDelete, idBtInfo, idRadioGroup1, idRadio0, idRadio1,
        idRadio2, idRichEdit1, idLabel1, idLabel2, idLabel3, idLabel4, idJvImage1
    };
    TformManager(TForm1& enterName, TForm2& info);
    ~TformManager() override;

    // StatusSink: the status pane and the program's message box.
    void StatusError(std::wstring_view message) override { statusLog_.StatusError(message); }
    void StatusSuccess(std::wstring_view message) override { statusLog_.StatusSuccess(message); }
    void StatusNotice(std::wstring_view message) override { statusLog_.StatusNotice(message); }
    void ShowMessage(std::wstring_view text) override;

    // ProfileListView: the list box.
    void ReplaceProfiles(const std::vector<ListedProfile>& profiles) override;

protected:
    void FormCreate() override;
    void FormShow() override;
    void OnCommand(int id, int notification, HWND control) override;
    void OnPrepareForShowing() override;
    void OnDpiChanged() override;
    bool OnDrawItem(const DRAWITEMSTRUCT& item) override;
    bool OnDialogKey(const MSG& key) override;
    bool OnContextMenu(HWND window, POINT at) override;
    void OnInitMenuPopup(HMENU menu, bool systemMenu) override;
    bool OnSysCommand(UINT command) override;

private:
    void btBackupClick();
    void btRestoreClick();
    void btDeleteClick();
    void btInfoClick();
    void RefreshBackupList();
    int RadioGroupIndex() const;

    // ProfileListWindow: what the profile menu needs of the window.
    HWND Owner() const noexcept override { return Handle(); }
    HWND ProfileList() const noexcept override { return Control(idListBox1); }
    std::wstring SelectedProfile() const override;
    // After an operation that added or renamed a profile.
    void ListProfilesSelecting(const std::wstring& name) override;
    void DeleteSelectedProfile() override { btDeleteClick(); }

    void ApplyListItemHeight();
    void LoadPictures();  // the logo and the help glyph for the window's DPI

    TForm1& enterName_;
    TForm2& info_;
    std::wstring program_;  // this program's full path, which its shortcuts start
    DockFolder dock_;
    ProfileMenu profileMenu_;
    LogInMenuItem logInItem_;
    SystemDock systemDock_;
    StatusLog statusLog_;
    Picture logo_;
    Picture help_;
    Picture helpGreyed_;
    // When each listed profile was last written, by its index in the list,
    // which only ReplaceProfiles fills and which is never sorted.
    std::vector<FILETIME> profileTimes_;
};
