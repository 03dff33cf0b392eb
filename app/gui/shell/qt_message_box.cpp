/*
 * Shows a warning box over the active window and returns once the user has closed it. Caption and
 * text are both converted to UTF-8 before Qt gets them.
 */
#include "gui/shell/qt_message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "core/lang/text_encoding.h"

namespace norvi {
namespace {

class QtMessageBoxes final : public MessageBoxes {
public:
    void show(const std::string& caption, const std::string& text) override {
        QMessageBox::warning(QApplication::activeWindow(), QString::fromStdString(textToUtf8(caption.c_str())),
                             QString::fromStdString(textToUtf8(text.c_str())));
    }
};

}  // namespace

MessageBoxes& qtMessageBoxes() {
    static QtMessageBoxes boxes;
    return boxes;
}

}  // namespace norvi
