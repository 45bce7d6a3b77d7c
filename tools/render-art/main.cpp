// lumora-render-art: renders an SVG picture of art/ into a PNG of a given size at build time, so that the
// repository keeps only the drawings and every size is made from the same source.

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: lumora-render-art SOURCE.svg OUTPUT.png WIDTH HEIGHT\n");
    return 2;
}

int fail(const QString& message) {
    std::fprintf(stderr, "lumora-render-art: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return usage();
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    bool widthOk = false;
    bool heightOk = false;
    const int width = QByteArray(argv[3]).toInt(&widthOk);
    const int height = QByteArray(argv[4]).toInt(&heightOk);
    if (!widthOk || !heightOk || width < 1 || height < 1 || width > 4096 || height > 4096) return usage();

    QSvgRenderer renderer(source);
    if (!renderer.isValid()) return fail(QStringLiteral("%1 is no readable SVG picture").arg(source));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    if (!image.save(output, "PNG")) return fail(QStringLiteral("cannot write %1").arg(output));
    return 0;
}
