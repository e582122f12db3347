// The toolkit's own idle cost, for comparison with Tarnlow: a bare Qt 6 Widgets window whose
// caption and label a 500 ms and a 100 ms timer set again and again to unchanged text, and a
// tray icon. `bare-qt --slow-only` keeps only the 500 ms timer; `bare-qt --scroll` turns a
// ticker-long caption by one character on every 100 ms tick instead, as a scrolling ticker does.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool slow_only = argc > 1 && std::strcmp(argv[1], "--slow-only") == 0;
    const bool scroll = argc > 1 && std::strcmp(argv[1], "--scroll") == 0;

    const QString caption = QStringLiteral("  12.5 Mb");
    const QString status = QStringLiteral("Min:    3.2 Mb   Max:   48.5 Mb");

    QWidget window;
    window.setFixedSize(240, 60);
    window.setWindowTitle(caption);
    QLabel label(status, &window);
    label.setGeometry(0, 20, 240, 20);
    label.setAlignment(Qt::AlignCenter);

    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip(caption);
    tray.show();

    // Unchanged text: Qt compares and sends nothing, so each tick costs only the wake-up.
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        window.setWindowTitle(caption);
        label.setText(status);
    });
    sample.start(500);
    QTimer ticker;
    QString scrolled = QStringLiteral(
                           " Current size: 12.5 Mb -- Minimum Size: 3.2 Mb  -- Maximum Size: "
                           "48.5 Mb  -- Record Min: 3.2 Mb  -- Record Max: 48.5 Mb >>")
                           .leftJustified(136);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (scroll) {
            scrolled = scrolled.mid(1) + scrolled.front();
        }
        window.setWindowTitle(scroll ? scrolled : caption);
    });
    if (!slow_only) {
        ticker.start(100);
    }

    window.show();
    return app.exec();
}
