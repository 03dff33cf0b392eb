// norvi-make-icons OUTDIR NAME: the desktop icons of the program, drawn at build time from
// its own emblem (emblem.h): OUTDIR/hicolor/NxN/apps/NAME.png for the usual sizes and
// OUTDIR/hicolor/scalable/apps/NAME.svg, on a transparent background.

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <fstream>
#include <string>

#include "gui/res/emblem.h"

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
// The emblem's ring and a margin fill the icon, as in the SVG.
constexpr double kIconHalf = norvi::kEmblemRingOuter + 8;

bool writePng(const QString& dir, const QString& name, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.scale(size / (2 * kIconHalf), size / (2 * kIconHalf));
        norvi::paintEmblemDisc(painter, QPointF(kIconHalf, kIconHalf), 0);
    }
    const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(dir).arg(size);
    return QDir().mkpath(folder) && image.save(folder + "/" + name + ".png", "PNG");
}

bool writeSvg(const QString& dir, const QString& name) {
    const QString folder = dir + "/hicolor/scalable/apps";
    if (!QDir().mkpath(folder)) return false;
    std::ofstream out((folder + "/" + name + ".svg").toStdString(), std::ios::binary | std::ios::trunc);
    out << norvi::emblemSvg(256);
    return bool(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: norvi-make-icons OUTDIR NAME\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : kSizes)
        if (!writePng(dir, name, size)) {
            std::fprintf(stderr, "norvi-make-icons: cannot write the %d x %d icon in %s\n", size, size, argv[1]);
            return 1;
        }
    if (!writeSvg(dir, name)) {
        std::fprintf(stderr, "norvi-make-icons: cannot write the SVG icon in %s\n", argv[1]);
        return 1;
    }
    return 0;
}
