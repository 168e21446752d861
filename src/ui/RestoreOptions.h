#pragma once
// The captions of the restore options, by the index that chooses the
// restore scope (RestoreScopeOfIndex): the main window shows them for its
// restore, the desktop shortcut dialog for the shortcut's switch.
inline constexpr const wchar_t* kRestoreOptionCaptions[3] = {L"Dock Settings only",
                                                             L"Dock Items and Docklets Data only", L"Complete Profile"};
