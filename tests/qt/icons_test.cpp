// The program's pictures: the PNGs the build made, compiled into the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "platform/qt/icons.h"

namespace tarnlow::qt {
namespace {

using platform::IconId;

// QImage equality takes the pixel format into account as well as the pixels, so the pixmap's image
// is brought to ARGB32, the format the built file is converted to below.
QImage image_of(IconId icon, int size) {
    return make_icon(icon).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(Icons, EachPictureIsItsOwnAtEverySizeUsed) {
    for (const IconId icon : {IconId::program, IconId::host, IconId::setup}) {
        for (const int size : {16, 32}) {
            const QImage image = image_of(icon, size);
            // QIcon may hand back a pixmap smaller than asked for, and a null icon gives an empty
            // one. The size check catches a picture that is missing or has no 32-pixel form.
            EXPECT_EQ(image.size(), QSize(size, size)) << static_cast<int>(icon);
        }
    }
    EXPECT_NE(image_of(IconId::program, 16), image_of(IconId::host, 16));
    EXPECT_NE(image_of(IconId::program, 16), image_of(IconId::setup, 16));
    EXPECT_NE(image_of(IconId::host, 16), image_of(IconId::setup, 16));
}

TEST(Icons, BuiltPicturesAreTheOnesShown) {
    const struct {
        IconId icon;
        const char* file;
    } cases[] = {{IconId::program, ":/tarnlow/icons/program-16.png"},
                 // The tray slots' own sizes: drawn for them, not scaled from 16 or 32.
                 {IconId::program, ":/tarnlow/icons/program-22.png"},
                 {IconId::program, ":/tarnlow/icons/program-24.png"},
                 {IconId::host, ":/tarnlow/icons/host-32.png"},
                 {IconId::setup, ":/tarnlow/icons/setup-16.png"}};
    for (const auto& c : cases) {
        // A missing file would load as a null image of width 0, so the case stops here.
        ASSERT_TRUE(QFile::exists(c.file)) << c.file;
        const QImage built = QImage(c.file).convertToFormat(QImage::Format_ARGB32);
        // The icon is asked for at the file's own width: program-22.png is compared with the
        // 22-pixel rendering, which a picture scaled from 16 or 24 would not match.
        EXPECT_EQ(image_of(c.icon, built.width()), built) << c.file;
    }
}

}  // namespace
}  // namespace tarnlow::qt
