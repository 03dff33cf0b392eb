/*
 * Keeps the recent-file list in the application's settings, one numbered key per file, converting
 * between file-system bytes and Qt strings both ways.
 */
#include "gui/shell/qt_recent_files.h"

#include <QFile>
#include <QSettings>

namespace norvi {
namespace {

constexpr char kGroup[] = "Recent File List";

// Keys count from 1: index 0 is "File1".
QString keyOf(size_t index) { return QStringLiteral("File%1").arg(index + 1); }

class QtRecentFileStore final : public RecentFileStore {
public:
    std::vector<std::string> load() override {
        QSettings settings;
        settings.beginGroup(kGroup);
        std::vector<std::string> files;
        // The result has kRecentFiles entries whatever is stored; a missing key gives an empty
        // string.
        for (size_t i = 0; i < kRecentFiles; ++i)
            files.push_back(QFile::encodeName(settings.value(keyOf(i)).toString()).toStdString());
        return files;
    }

    void save(const std::vector<std::string>& files) override {
        QSettings settings;
        settings.beginGroup(kGroup);
        // Clearing first keeps entries of a longer, older list from surviving behind a shorter new
        // one.
        settings.remove(QString());  // the whole group
        for (size_t i = 0; i < files.size() && i < kRecentFiles; ++i)
            settings.setValue(keyOf(i), QFile::decodeName(QByteArray::fromStdString(files[i])));
    }
};

}  // namespace

RecentFileStore& qtRecentFileStore() {
    static QtRecentFileStore store;
    return store;
}

}  // namespace norvi
