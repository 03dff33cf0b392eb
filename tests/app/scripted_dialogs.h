#pragma once
// The file dialogs of both app suites: one answers in the order a test scripted and
// records what it was asked (an unscripted dialog is cancelled), the other gives every
// question the same answer.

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

/// A file dialog that answers every question with the same path ("" cancels) and records
/// each question as "defaultName.extension".
struct AnsweringDialog final : norvi::FileDialogs {
    std::string answer;
    std::vector<std::string> asked;
    bool askFileName(const norvi::FileDialogRequest& request, std::string& path, size_t& filter) override {
        asked.push_back(request.defaultName + "." + request.extensions.at(0));
        path = answer;
        filter = 0;
        return !answer.empty();
    }
};

}  // namespace app_testing
