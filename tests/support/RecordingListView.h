#pragma once
// A profile list view that keeps what it was last given, for tests.
#include <string>
#include <vector>

#include "profiles/ProfileList.h"

class RecordingListView : public ProfileListView {
public:
    void ReplaceProfiles(const std::vector<ListedProfile>& shown) override {
        profiles = shown;
        ++replaced;
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const ListedProfile& profile : profiles) names.push_back(profile.name);
        return names;
    }
    // What a list that was never refreshed would still show.
    std::vector<ListedProfile> profiles{{L"stale entry"}};
    int replaced = 0;
};
