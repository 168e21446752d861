#include "profiles/ProfileOperations.h"

// Filled in with the operations.
RestoreScope RestoreScopeOfIndex(int index) { return {index != 1, index != 0}; }
bool IsValidProfileName(const DockFolder&, std::wstring_view) { return false; }
void BackupProfile(const DockFolder&, std::wstring_view, StatusSink&) {}
bool RestoreProfile(const DockFolder&, std::wstring_view, RestoreScope, StatusSink&) { return false; }
void DeleteProfile(const DockFolder&, std::wstring_view, StatusSink&) {}
bool DeleteFolder(const std::wstring&) { return false; }
