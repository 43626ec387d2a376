#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <cmath>

namespace torvanel {
namespace {

// Drawn on a 32-pixel grid; the 16-pixel icon halves every coordinate.
struct IconGrid {
    int size;
    int At(int gridValue) const { return gridValue * size / 32; }
};

const QColor iconBlack(0, 0, 0);
const QColor iconGrey(128, 128, 128);
const QColor iconSilver(192, 192, 192);
const QColor iconWhite(255, 255, 255);
const QColor iconBlue(0, 0, 255);

}  // namespace

QImage DrawIcon128(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const IconGrid g{size};
    QPainter p(&image);
    // Every pixel keeps one of the palette's colours.
    p.setRenderHint(QPainter::Antialiasing, false);

    const int axisY = g.At(22);

    // Thin journal, thick middle, thin journal: three sections, filled silver with a light
    // upper and a dark lower edge inside a black outline.
    struct Section {
        int x1, x2, halfHeight;
    };
    const Section sections[] = {{1, 8, 3}, {9, 22, 6}, {23, 30, 3}};
    for (const Section& s : sections) {
        const int left = g.At(s.x1);
        const int right = g.At(s.x2 + 1) - 1;
        const int top = axisY - g.At(s.halfHeight);
        const int bottom = axisY + g.At(s.halfHeight);
        p.fillRect(QRect(QPoint(left, top), QPoint(right, bottom)), iconSilver);
        if (bottom - top >= 4) {
            p.setPen(iconWhite);
            p.drawLine(left + 1, top + 1, right - 1, top + 1);
            p.setPen(iconGrey);
            p.drawLine(left + 1, bottom - 1, right - 1, bottom - 1);
        }
        p.setPen(iconBlack);
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle it is given.
        p.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }

    // The first mode: a half sine from bearing to bearing, bowing upwards from the axis.
    const int x0 = g.At(1);
    const int x1 = g.At(31) - 1;
    const double amplitude = g.At(16);
    const double pi = std::acos(-1.0);
    QPolygon curve;
    for (int x = x0; x <= x1; ++x) {
        const double phase = pi * (x - x0) / (x1 - x0);
        curve << QPoint(x, axisY - static_cast<int>(std::lround(amplitude * std::sin(phase))));
    }
    p.setPen(iconBlue);
    p.drawPolyline(curve);
    if (size >= 32) p.drawPolyline(curve.translated(0, 1));
    p.end();
    return image;
}

QIcon Icon128() {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(DrawIcon128(32)));
    icon.addPixmap(QPixmap::fromImage(DrawIcon128(16)));
    return icon;
}

}  // namespace torvanel
