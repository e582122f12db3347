#include "platform/qt/icons.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace tarnlow::qt {

namespace {

const char* base_name(platform::IconId icon) {
    switch (icon) {
        case platform::IconId::host:
            return "host";
        case platform::IconId::setup:
            return "setup";
        case platform::IconId::program:
            break;
    }
    return "program";
}

// A stand-in for a missing PNG: a page-file gauge (program, host) or a ticked box (setup).
QPixmap draw(platform::IconId icon, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    const QRectF body(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
    if (icon == platform::IconId::setup) {
        painter.setPen(QPen(QColor(60, 60, 60), s / 16.0));
        painter.setBrush(QColor(250, 250, 250));
        painter.drawRoundedRect(body, s * 0.12, s * 0.12);
        QPainterPath tick;
        tick.moveTo(s * 0.25, s * 0.52);
        tick.lineTo(s * 0.43, s * 0.72);
        tick.lineTo(s * 0.77, s * 0.28);
        painter.setPen(QPen(QColor(20, 120, 40), s / 7.0, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        return pixmap;
    }
    const QColor back = icon == platform::IconId::host ? QColor(70, 70, 90) : QColor(30, 60, 120);
    painter.setPen(QPen(QColor(20, 20, 30), s / 16.0));
    painter.setBrush(back);
    painter.drawRoundedRect(body, s * 0.15, s * 0.15);
    // Three bars of rising use.
    const std::array<double, 3> heights = {0.30, 0.50, 0.70};
    const std::array<QColor, 3> colours = {QColor(90, 200, 90), QColor(230, 200, 60),
                                           QColor(230, 90, 60)};
    for (std::size_t i = 0; i < heights.size(); ++i) {
        const double width = s * 0.18;
        const double left = s * 0.17 + static_cast<double>(i) * s * 0.24;
        const double height = s * heights[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours[i]);
        painter.drawRect(QRectF(left, s * 0.82 - height, width, height));
    }
    return pixmap;
}

}  // namespace

QIcon make_icon(platform::IconId icon) {
    QIcon result;
    for (const int size : {16, 32, 48}) {
        const QString path = QStringLiteral(":/tarnlow/icons/%1-%2.png")
                                 .arg(QLatin1String(base_name(icon)))
                                 .arg(size);
        if (QFile::exists(path)) {
            result.addFile(path, QSize(size, size));
        }
    }
    if (result.isNull()) {
        for (const int size : {16, 32, 48}) {
            result.addPixmap(draw(icon, size));
        }
    }
    return result;
}

}  // namespace tarnlow::qt
