/*
 * Passes each message to the installed boxes, or prints it to stderr and returns without waiting
 * for anyone.
 */
#include "core/state/message_box.h"

#include <cstdio>

namespace norvi {
namespace {

MessageBoxes* installed = nullptr;

}  // namespace

void setMessageBoxes(MessageBoxes* boxes) { installed = boxes; }

void MessageBox(const std::string& caption, const std::string& text) {
    if (installed) {
        installed->show(caption, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace norvi
