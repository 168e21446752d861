#pragma once
// The main window: the profile list, the backup, restore, delete and info
// buttons, the restore options and the status pane. It decides the run mode
// when it is created and is the only caller of the profile operations in
// interactive mode.
#include <memory>
#include <string>
#include <vector>

#include "win/Form.h"
#include "dock/SystemDock.h"
#include "profiles/DockFolder.h"
#include "profiles/ProfileList.h"
#include "profiles/StatusSink.h"
#include "ui/Picture.h"
#include "ui/StatusLog.h"

class TForm1;
class TForm2;
class TformDesktopShortcut;

class TformManager : public Form, public StatusSink, public ProfileListView {
public:
    enum ControlId {
        idBtBackup = 100, idListBox1, idBtRestore, idBtDelete, idBtInfo, idRadioGroup1, idRadio0, idRadio1,
        idRadio2, idRichEdit1, idLabel1, idLabel2, idLabel3, idLabel4, idJvImage1
    };
    // The items of a profile's menu.
    enum MenuId { idMenuShortcut = 200, idMenuRename, idMenuOpenFolder, idMenuDelete };
    // The window menu's item "Back up at every log-in": a command of the
    // window menu has its low four bits clear and lies below Windows' own.
    static constexpr UINT kLogInCommand = 0x0010;

    TformManager(TForm1& enterName, TForm2& info);
    ~TformManager() override;

    // StatusSink: the status pane and the program's message box.
    void StatusError(std::wstring_view message) override { statusLog_.StatusError(message); }
    void StatusSuccess(std::wstring_view message) override { statusLog_.StatusSuccess(message); }
    void StatusNotice(std::wstring_view message) override { statusLog_.StatusNotice(message); }
    void ShowMessage(std::wstring_view text) override;

    // ProfileListView: the list box.
    void ReplaceProfiles(const std::vector<std::wstring>& names) override;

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
    // The profile menu's items, for the selected profile.
    void ShortcutClick();
    void RenameClick();
    void OpenFolderClick();
    // Opens the profile menu at a point on the screen and does what was chosen.
    void ShowProfileMenu(POINT at);
    // The desktop shortcut dialog, made when it is first needed.
    TformDesktopShortcut& ShortcutDialog();
    void RefreshBackupList();
    // Reads the list anew without a line, name selected: after an operation
    // that added or renamed a profile.
    void ListProfilesSelecting(const std::wstring& name);
    int RadioGroupIndex() const;
    std::wstring SelectedProfile() const;  // empty when nothing is selected
    void ApplyListItemHeight();
    void LoadPictures();  // the logo and the help glyph for the window's DPI

    TForm1& enterName_;
    TForm2& info_;
    std::unique_ptr<TformDesktopShortcut> shortcutDialog_;
    std::wstring program_;  // this program's full path, which its shortcuts start
    DockFolder dock_;
    SystemDock systemDock_;
    StatusLog statusLog_;
    Picture logo_;
    Picture help_;
    Picture helpGreyed_;
};
