// Icon 128 at its two sizes: drawn at all, and in the sixteen colours of the standard palette
// only, so that smoothing or a scaled copy cannot creep in unnoticed.

#include "app/app_icon.h"

#include <QSet>
#include <QtTest>

using namespace torvanel;

class AppIconTest : public QObject {
    Q_OBJECT

private slots:
    void sixteenColours_data();
    void sixteenColours();
    void bothSizesInTheIcon();
};

void AppIconTest::sixteenColours_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("32 × 32") << 32;
    QTest::newRow("16 × 16") << 16;
}

void AppIconTest::sixteenColours() {
    QFETCH(int, size);
    const QSet<QRgb> palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    const QImage image = DrawIcon128(size).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    QSet<QRgb> used;
    int opaque = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0) continue;
            QCOMPARE(qAlpha(p), 255);
            QVERIFY2(palette.contains(p | 0xff000000u),
                     qPrintable(QStringLiteral("(%1, %2) #%3").arg(x).arg(y).arg(p, 8, 16)));
            used.insert(p);
            ++opaque;
        }
    }
    // The shaft and the curve cover a fair part of the square, in more than one colour.
    QVERIFY(opaque > size * size / 8);
    QVERIFY(used.contains(qRgb(0, 0, 255)));
    QVERIFY(used.contains(qRgb(192, 192, 192)));
}

void AppIconTest::bothSizesInTheIcon() {
    const QList<QSize> sizes = Icon128().availableSizes();
    QVERIFY(sizes.contains(QSize(32, 32)));
    QVERIFY(sizes.contains(QSize(16, 16)));
}

QTEST_MAIN(AppIconTest)
#include "app_icon_test.moc"
