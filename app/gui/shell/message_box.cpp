/*
 * Shows the program's warnings, or hands them to the recorder when one is set, in which case
 * nothing is displayed.
 */
#include "gui/shell/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "core/lang/text_encoding.h"

namespace norvi {
namespace {

std::function<void(const std::string&, const std::string&)> recorder;

}  // namespace

void setMessageBoxRecorder(std::function<void(const std::string&, const std::string&)> r) { recorder = std::move(r); }

void MessageBox(const std::string& caption, const std::string& text) {
    if (recorder) {
        recorder(caption, text);
        return;
    }
    // With no active window the parent is null and the box stands alone.
    QMessageBox::warning(QApplication::activeWindow(), QString::fromStdString(textToUtf8(caption.c_str())),
                         QString::fromStdString(textToUtf8(text.c_str())));
}

}  // namespace norvi
