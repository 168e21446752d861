#pragma once
// Names table cases after their "what" text, so that a failing case says
// which it is: "no profiles folder" runs as Table/...no_profiles_folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

struct NamedByWhat {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    }
};
