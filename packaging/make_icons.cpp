// Draws the menu icon from the emblem the login screen shows: the emblem, taller than wide, centred on a
// transparent square (the icon themes ask for square icons), at each size given.
//   veltaro_make_icons <emblem.png> <output dir> <size>...   writes <output dir>/<size>/veltaro.png
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <emblem.png> <output dir> <size>...\n", argv[0]);
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "png");
    const QImage emblem = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (emblem.isNull()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    const int side = qMax(emblem.width(), emblem.height());
    QImage square(side, side, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        QPainter p(&square);
        p.drawImage((side - emblem.width()) / 2, (side - emblem.height()) / 2, emblem);
    }
    for (int i = 3; i < argc; ++i) {
        const int size = QString::fromLatin1(argv[i]).toInt();
        const QString dir = QString::fromLocal8Bit(argv[2]) + QLatin1Char('/') + QString::number(size);
        const QImage icon = square.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (size <= 0 || !QDir().mkpath(dir) || !icon.save(dir + QStringLiteral("/veltaro.png"), "png")) {
            std::fprintf(stderr, "cannot write the %s pixel icon into %s\n", argv[i], qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
