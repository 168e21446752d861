#include "ui/ProfileMenu.h"

#include <optional>

#include "win/Application.h"
#include "common/Shell.h"
#include "common/Text.h"
#include "common/UniqueHandle.h"
#include "profiles/FolderLock.h"
#include "profiles/ProfileExport.h"
#include "profiles/ProfileOperations.h"
#include "profiles/ProfileRename.h"
#include "profiles/ProfileShortcuts.h"
#include "ui/formDesktopShortcut.h"
#include "ui/formEnterName.h"
#include "win/SaveDialog.h"

namespace {
struct MenuItemSpec {
    int id;
    const wchar_t* text;
};
constexpr MenuItemSpec kItems[] = {
    {ProfileMenu::idShortcut, L"Create desktop &shortcut..."},
    {ProfileMenu::idRename, L"&Rename..."},
    {ProfileMenu::idOpenFolder, L"&Open folder"},
    {ProfileMenu::idExport, L"&Export to file..."},
    {ProfileMenu::idDelete, L"&Delete"},
};
}  // namespace

ProfileMenu::ProfileMenu(ProfileListWindow& window, TForm1& enterName, const DockFolder& dock,
                         const std::wstring& program, StatusSink& status)
    : window_(window), enterName_(enterName), dock_(dock), program_(program), status_(status) {}

ProfileMenu::~ProfileMenu() = default;

bool ProfileMenu::OnContextMenu(HWND window, POINT at) {
    HWND list = window_.ProfileList();
    if (window != list) return false;
    if (at.x == -1 && at.y == -1) {
        // From the keyboard: for the selected profile, below its line.
        const LRESULT selected = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
        RECT item{};
        if (selected == LB_ERR ||
            ::SendMessageW(list, LB_GETITEMRECT, selected, reinterpret_cast<LPARAM>(&item)) == LB_ERR)
            return true;
        at = {item.left, item.bottom};
        ::ClientToScreen(list, &at);
    } else {
        // A right-click picks the profile under the mouse first; on the
        // list's empty space there is no profile and no menu.
        POINT client = at;
        ::ScreenToClient(list, &client);
        const LRESULT hit = ::SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
        if (HIWORD(hit) != 0) return true;
        ::SendMessageW(list, LB_SETCURSEL, LOWORD(hit), 0);
        ::SetFocus(list);
    }
    Show(at);
    return true;
}

bool ProfileMenu::OnListKey(const MSG& key) {
    // The context-menu key and Shift+F10 open the menu, F2 renames. Handled
    // here rather than left to the default handling, which turns only some
    // of them into a menu request; the keys' releases go with them.
    if (::GetFocus() != window_.ProfileList()) return false;
    const bool down = key.message == WM_KEYDOWN || key.message == WM_SYSKEYDOWN;
    const bool up = key.message == WM_KEYUP || key.message == WM_SYSKEYUP;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    if ((down || up) && (key.wParam == VK_APPS || (key.wParam == VK_F10 && shift))) {
        if (down) OnContextMenu(window_.ProfileList(), {-1, -1});
        return true;
    }
    if (key.message == WM_KEYDOWN && key.wParam == VK_F2) {
        RenameClick();
        return true;
    }
    return false;
}

void ProfileMenu::Show(POINT at) {
    const UniqueMenu menu(::CreatePopupMenu());
    if (!menu) return;
    for (const MenuItemSpec& item : kItems) ::AppendMenuW(menu.get(), MF_STRING, item.id, item.text);
    // The choice comes back here rather than as a message, so that it is
    // done for the profile the menu was opened for.
    constexpr UINT kFlags = TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN;
    const int chosen =
        static_cast<int>(::TrackPopupMenu(menu.get(), kFlags, at.x, at.y, 0, window_.Owner(), nullptr));
    switch (chosen) {
    case idShortcut: ShortcutClick(); break;
    case idRename: RenameClick(); break;
    case idOpenFolder: OpenFolderClick(); break;
    case idExport: ExportClick(); break;
    case idDelete: window_.DeleteSelectedProfile(); break;
    }
}

TformDesktopShortcut& ProfileMenu::ShortcutDialog() {
    if (!shortcutDialog_) {
        auto dialog = std::make_unique<TformDesktopShortcut>();
        dialog->Create();
        shortcutDialog_ = std::move(dialog);
    }
    return *shortcutDialog_;
}

void ProfileMenu::ShortcutClick() {
    const std::wstring name = window_.SelectedProfile();
    if (name.empty()) return;
    TformDesktopShortcut& dialog = ShortcutDialog();
    dialog.PrepareFor(name);
    if (dialog.ShowModal() != mrOk) return;
    const Shortcut shortcut = SwitchShortcut(program_, dock_, name, dialog.RestoreOptionIndex(), dialog.HotKey());
    MakeDesktopShortcut(UserDesktopFolder(), shortcut, dialog.ShortcutName(), [](std::wstring_view shortcutName) {
        return Application::Instance().AskYesNo(L"There is a shortcut " + QuotedName(shortcutName) +
                                                L" on the desktop already. Replace it?");
    }, ShortcutKeyPlaces(), status_);
}

void ProfileMenu::RenameClick() {
    const std::wstring name = window_.SelectedProfile();
    if (name.empty()) return;
    // The name dialog is the backup's: it offers the profile's name this
    // time, and the backup's text again afterwards.
    const std::wstring offered = enterName_.Text();
    enterName_.SetText(name);
    const int result = enterName_.ShowModal();
    const std::wstring newName = enterName_.Text();
    enterName_.SetText(offered);
    if (result != mrOk || newName.empty()) return;
    auto renamed = RenameResult::Unchanged;
    InFolderTurn(dock_, status_, [&] {
        renamed = RenameProfile(dock_, name, newName, {UserDesktopFolder(), program_}, status_);
    });
    // A rename that failed may have been taken back, or left for the next
    // start to put right: the list shows what the folders hold now. After
    // one that worked it shows the new name, selected as the old one was.
    if (renamed == RenameResult::Failed) window_.ListProfilesSelecting(name);
    if (renamed == RenameResult::Renamed) window_.ListProfilesSelecting(newName);
}

void ProfileMenu::OpenFolderClick() {
    const std::wstring name = window_.SelectedProfile();
    if (name.empty()) return;
    OpenProfileFolder(
        dock_, name, [&](const std::wstring& folder) { return OpenInExplorer(window_.Owner(), folder); }, status_);
}

void ProfileMenu::ExportClick() {
    const std::wstring name = window_.SelectedProfile();
    if (name.empty()) return;
    // The turn is taken only once the file is chosen: a dialog waiting for
    // the user never holds up another run.
    const std::optional<std::wstring> archive = AskWhereToSave(window_.Owner(), name + L".zip", L"Zip archives", L"zip");
    if (!archive) return;
    InFolderTurn(dock_, status_, [&] { ExportProfile(dock_, name, *archive, PlacesOfThisPc(dock_), status_); });
}
