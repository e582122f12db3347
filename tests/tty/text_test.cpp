/*
 * Runs wrap_words over a table of texts and widths and compares the whole list of lines, so a
 * missing, extra or misplaced line fails the case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tty/canvas.h"

namespace tarnlow::tty {
namespace {

TEST(WrapWords, BreaksAtBlanksAndCutsOnlyWhatNoLineHolds) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // At width 20 the first text breaks after 18 characters, since a blank and "(20x8)." would
    // make 26.
    const Case cases[] = {
        {"Terminal too small (20x8).", 20, {"Terminal too small", "(20x8)."}},
        {"Tarnlow needs 63x7.", 20, {"Tarnlow needs 63x7."}},  // exactly the width
        {"Press Ctrl-C to end Tarnlow.", 80, {"Press Ctrl-C to end Tarnlow."}},
        {"Enlarge it", 4, {"Enla", "rge", "it"}},  // a word longer than a line
        {"a b", 1, {"a", "b"}},
        {"", 10, {}},
        {"anything", 0, {"a", "n", "y", "t", "h", "i", "n", "g"}},  // never an endless loop
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap_words(c.text, c.width), c.lines) << c.text << " at " << c.width;
    }
}

}  // namespace
}  // namespace tarnlow::tty
