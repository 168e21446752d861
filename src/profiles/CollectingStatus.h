#pragma once
// The sink of a run without a window: the lines go on as usual, and the red
// ones and any message are kept, so that everything that went wrong is told
// in the run's one message box.
#include <string>
#include <string_view>
#include <vector>

#include "profiles/StatusSink.h"

class CollectingStatus : public StatusSink {
public:
    explicit CollectingStatus(StatusSink& next) : next_(next) {}
    void StatusError(std::wstring_view message) override {
        next_.StatusError(message);
        failures.emplace_back(message);
    }
    void StatusSuccess(std::wstring_view message) override { next_.StatusSuccess(message); }
    void StatusNotice(std::wstring_view message) override { next_.StatusNotice(message); }
    void ShowMessage(std::wstring_view text) override { failures.emplace_back(text); }

    std::vector<std::wstring> failures;

private:
    StatusSink& next_;
};
