// The toolkit's own idle cost, for comparison with Tarnlow: a bare Qt 6 Widgets window whose
// caption and label a 500 ms and a 100 ms timer set again and again to unchanged text, and a
// tray icon. `bare-qt --slow-only` keeps only the 500 ms timer; `bare-qt --scroll` turns a
// ticker-long caption by one character on every 100 ms tick instead, as a scrolling ticker does.
//
// `bare-qt --own-work` does Tarnlow's own work with the toolkit alone: it reads the swap figures
// (sysinfo) every 500 ms and sets the caption and two status lines only when their text
// changes; `--own-work --in-tray` keeps the window hidden and puts the figure in a tray icon's
// tooltip instead, again only when it changes.
#include <sys/sysinfo.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstring>

namespace {

bool has_option(int argc, char** argv, const char* option) {
    return std::any_of(argv + 1, argv + argc,
                       [option](const char* arg) { return std::strcmp(arg, option) == 0; });
}

// Swap in use, in tenths of a megabyte.
long long swap_tenths() {
    struct sysinfo info {};
    if (sysinfo(&info) != 0) {
        return 0;
    }
    const unsigned long long unit = info.mem_unit == 0 ? 1 : info.mem_unit;
    const unsigned long long used = (info.totalswap - info.freeswap) * unit;
    return static_cast<long long>(used * 10 / 1048576);
}

QString mb(long long tenths) {
    return QStringLiteral("%1.%2").arg(tenths / 10, 4).arg(tenths % 10);
}

// Tarnlow's work: sample, keep the run's and the records' extremes, show what changed.
int own_work(QApplication& app, bool in_tray) {
    QWidget window;
    window.setFixedSize(240, 88);
    QLabel run_line(&window);
    run_line.setGeometry(0, 20, 240, 20);
    run_line.setAlignment(Qt::AlignCenter);
    QLabel record_line(&window);
    record_line.setGeometry(0, 44, 240, 20);
    record_line.setAlignment(Qt::AlignCenter);
    QSystemTrayIcon tray;
    if (in_tray) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkGreen);
        tray.setIcon(QIcon(pixmap));
        tray.show();
    }

    long long minimum = swap_tenths();
    long long maximum = minimum;
    long long record_min = std::min(minimum, 32LL);
    long long record_max = std::max(maximum, 485LL);
    long long shown[5] = {-1, -1, -1, -1, -1};  // the figures of the texts shown
    const auto sample = [&] {
        const long long now = swap_tenths();
        minimum = std::min(minimum, now);
        maximum = std::max(maximum, now);
        record_min = std::min(record_min, now);
        record_max = std::max(record_max, now);
        // A text is made and set only when a figure in it changed.
        if (now != shown[0]) {
            shown[0] = now;
            const QString caption = mb(now) + QStringLiteral(" Mb");
            if (in_tray) {
                tray.setToolTip(caption);
            } else {
                window.setWindowTitle(caption);
            }
        }
        if (minimum != shown[1] || maximum != shown[2]) {
            shown[1] = minimum;
            shown[2] = maximum;
            run_line.setText(QStringLiteral("Min: ") + mb(minimum) +
                             QStringLiteral(" Mb    Max: ") + mb(maximum) + QStringLiteral(" Mb"));
        }
        if (record_min != shown[3] || record_max != shown[4]) {
            shown[3] = record_min;
            shown[4] = record_max;
            record_line.setText(QStringLiteral("Record Min: ") + mb(record_min) +
                                QStringLiteral(" Mb    Record Max: ") + mb(record_max) +
                                QStringLiteral(" Mb"));
        }
    };
    sample();
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, sample);
    timer.start(500);
    if (!in_tray) {
        window.show();
    }
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (has_option(argc, argv, "--own-work")) {
        return own_work(app, has_option(argc, argv, "--in-tray"));
    }
    const bool slow_only = has_option(argc, argv, "--slow-only");
    const bool scroll = has_option(argc, argv, "--scroll");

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
