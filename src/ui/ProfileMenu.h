#pragma once
// A profile's menu on the main window's list, and what its items do for the
// profile it was opened on: a desktop shortcut that switches to it, rename
// (also F2), open its folder, export it to a file, delete. A right-click on a profile opens it,
// and so do the context-menu key and Shift+F10 while the list has the focus.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

class TForm1;
class TformDesktopShortcut;

// What the menu needs of the window that holds the list.
class ProfileListWindow {
public:
    // The window that owns the menu and the dialogs.
    virtual HWND Owner() const noexcept = 0;
    virtual HWND ProfileList() const noexcept = 0;
    // Empty when nothing is selected.
    virtual std::wstring SelectedProfile() const = 0;
    // Reads the list anew without a line, name selected.
    virtual void ListProfilesSelecting(const std::wstring& name) = 0;
    // The window's own delete of the selected profile.
    virtual void DeleteSelectedProfile() = 0;

protected:
    ~ProfileListWindow() = default;
};

class ProfileMenu {
public:
    // The items, with their access keys.
    enum ItemId { idShortcut = 200, idRename, idOpenFolder, idDelete, idExport };

    // program is this program's full path, which its shortcuts start;
    // enterName is the backup's name dialog, which rename borrows.
    ProfileMenu(ProfileListWindow& window, TForm1& enterName, const DockFolder& dock, const std::wstring& program,
                StatusSink& status);
    ~ProfileMenu();
    ProfileMenu(const ProfileMenu&) = delete;
    ProfileMenu& operator=(const ProfileMenu&) = delete;

    // A context-menu request (WM_CONTEXTMENU) on window at a point on the
    // screen, or (-1, -1) from the keyboard: true when it was the list's.
    bool OnContextMenu(HWND window, POINT at);
    // The menu's keys while the list has the focus: true when key was one.
    bool OnListKey(const MSG& key);

private:
    // Opens the menu at a point on the screen and does what was chosen.
    void Show(POINT at);
    void ShortcutClick();
    void RenameClick();
    void OpenFolderClick();
    void ExportClick();
    // The desktop shortcut dialog, made when it is first needed.
    TformDesktopShortcut& ShortcutDialog();

    ProfileListWindow& window_;
    TForm1& enterName_;
    const DockFolder& dock_;
    const std::wstring& program_;
    StatusSink& status_;
    std::unique_ptr<TformDesktopShortcut> shortcutDialog_;
};
