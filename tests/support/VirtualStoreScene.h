#pragma once
// A dock installed under Program Files as Windows leaves it once the dock,
// redirected, has written its files: the program folder under the prefix's
// "C:\Program Files (x86)" with the files the installer put there, and the
// per-user copy under the local application data folder's "VirtualStore"
// with the dock's newer files and a "profiles" folder of its own. Wine does
// not redirect, so the scene is laid out by hand.
//
//   program folder:  DockItems.xml, DockletsData.xml, Settings.xml  "installed"
//                    profiles\only-program (all three)                "program"
//                    profiles\both (all three)                        "program"
//   per-user copy:   DockItems.xml, Settings.xml                      "dock"
//                    profiles\only-user (all three)                   "user"
//                    profiles\both (no DockletsData.xml)              "user"
//
// Elsewhere than under a redirected folder the same layout has a look-alike
// per-user copy, which the program must leave alone.
#include <string>
#include <vector>

#include "support/TempDockFolder.h"

enum class ScenePlace { ProgramFilesX86, Outside };

class VirtualStoreScene {
public:
    explicit VirtualStoreScene(ScenePlace place = ScenePlace::ProgramFilesX86);
    ~VirtualStoreScene();
    VirtualStoreScene(const VirtualStoreScene&) = delete;
    VirtualStoreScene& operator=(const VirtualStoreScene&) = delete;

    const TempDockFolder& Folder() const { return folder_; }
    // The program folder and the per-user copy (or its look-alike), each
    // ending in a separator.
    const std::wstring& Program() const { return folder_.Path(); }
    const std::wstring& PerUserCopy() const { return perUser_; }
    std::wstring ProgramProfiles() const { return Program() + L"profiles\\"; }
    std::wstring PerUserProfiles() const { return perUser_ + L"profiles\\"; }

    // %LOCALAPPDATA%, without a trailing separator.
    static std::wstring LocalAppData();

private:
    TempDockFolder folder_;
    std::wstring perUser_;
};

// A folder made read-only for everyone, root too, by a read-only bind mount
// of the folder onto itself: what a folder under Program Files is to a user
// without rights. The mount is made by the machine's own mount command,
// which Wine starts for us; it needs root.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::wstring& folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool Made() const { return made_; }
    // What went wrong when the mount was not made.
    const std::string& WhyNot() const { return whyNot_; }

private:
    std::string unixFolder_;
    bool made_ = false;
    std::string whyNot_;
};
