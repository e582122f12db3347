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
    // Each size a host asks for finds its own picture where there is one (the tray's 22 and 24
    // pixels among them) rather than one scaled from another size.
    for (const int size : {16, 22, 24, 32, 48}) {
        const QString path = QStringLiteral(":/tarnlow/icons/%1-%2.png")
                                 .arg(QLatin1String(base_name(icon)))
                                 .arg(size);
        if (QFile::exists(path)) {  // not every picture is made at every size
            result.addFile(path, QSize(size, size));
        }
    }
    return result;
}

}  // namespace tarnlow::qt
