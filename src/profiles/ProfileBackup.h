#pragma once
// The window's backup: the three live files copied into a profile of the
// user's, which ends holding one configuration, never files of two. The new
// set is filled in a hidden folder of ours beside the profile and takes the
// profile's name only when every live file that exists has arrived whole:
// a new profile by one rename, an existing one by one change of the journal
// (ChangeJournal.h) that moves its earlier set aside and the new one into its
// place, as the keep in "before-switch" renews its row of one. A cut or a
// refusal at any step leaves the earlier set or the new one, whole.
#include <string>
#include <string_view>

#include "profiles/DockFolder.h"
#include "profiles/StatusSink.h"

// Copies the three live files into the profile name, creating its folder.
// What the user keeps in the profile besides them stays. A live file that is
// not there is left out with its red line, and an existing profile keeps its
// earlier copy of it. A live file that is there but cannot be read (another
// program holds it for the whole wait, Windows refuses it), or a saved file
// the user made read-only, changes nothing: the red lines name the file and
// why, and say that the profile was not changed (or not made).
void BackupProfile(const DockFolder& dock, std::wstring_view name, StatusSink& status);

// The profile name was not changed. / was not made. / holds the new files
// (while the earlier ones wait to be removed by the next turn).
std::wstring ProfileNotChangedText(std::wstring_view name);
std::wstring ProfileNotMadeText(std::wstring_view name);
std::wstring ProfileHoldsNewFilesText(std::wstring_view name);
