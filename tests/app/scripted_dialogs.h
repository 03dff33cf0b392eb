#pragma once
// The file dialog in both app suites: it answers in the order a test scripted and
// records what it was asked; an unscripted dialog is cancelled.

#include <deque>
#include <string>
#include <vector>

#include "core/files/file_dialog.h"

namespace app_testing {

struct ScriptedDialogs final : norvi::FileDialogs {
    struct Answer {
        bool ok;
        std::string path;
        size_t filter;
    };
    std::vector<norvi::FileDialogRequest> asked;
    std::deque<Answer> answers;

    void answer(const std::string& path, size_t filter = 0) { answers.push_back({true, path, filter}); }
    void cancel() { answers.push_back({false, {}, 0}); }

    bool askFileName(const norvi::FileDialogRequest& request, std::string& path, size_t& filter) override {
        asked.push_back(request);
        if (answers.empty()) return false;
        const Answer a = answers.front();
        answers.pop_front();
        path = a.path;
        filter = a.filter;
        return a.ok;
    }
};

}  // namespace app_testing
