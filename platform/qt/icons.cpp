#include "platform/qt/icons.h"

#include <QFile>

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

}  // namespace

QIcon make_icon(platform::IconId icon) {
    QIcon result;
    for (const int size : {16, 32, 48}) {
        const QString path = QStringLiteral(":/tarnlow/icons/%1-%2.png")
                                 .arg(QLatin1String(base_name(icon)))
                                 .arg(size);
        if (QFile::exists(path)) {  // not every picture is made at 48 pixels
            result.addFile(path, QSize(size, size));
        }
    }
    return result;
}

}  // namespace tarnlow::qt
