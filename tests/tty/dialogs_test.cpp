// The terminal's message box: its buttons, their order and what each key and click presses.
#include "platform/tty/dialogs.h"

#include <gtest/gtest.h>

namespace tarnlow::tty {
namespace {

using platform::MessageBoxChoice;

// Layout and clicks must be given the same desktop: a cell read from layout_of() hits its button
// only when click() places the box alike.
const CellRect desktop{0, 0, 80, 24};

// Gives a new open box on each call. A press or click can leave a box closed, so no box is shared
// between cases.
MessageBox retry_cancel() {
    return MessageBox("The settings and records could not be saved.", "Tarnlow",
                      platform::message_box_exclamation_retry_cancel);
}

TEST(MessageBox, RetryCancelHasRetryFirstAndEachKeyPressesItsButton) {
    // Keys are pressed in order, and only the last may close the box; choice is what the box must
    // hold then.
    struct Case {
        const char* what;
        std::vector<KeyPress> keys;
        MessageBoxChoice choice;
    };
    const Case cases[] = {
        {"Enter presses the default, Retry", {{Key::enter}}, MessageBoxChoice::retry},
        {"Space too", {{Key::space}}, MessageBoxChoice::retry},
        {"Tab then Enter", {{Key::tab}, {Key::enter}}, MessageBoxChoice::cancel},
        {"Right then Left then Enter",
         {{Key::right}, {Key::left}, {Key::enter}},
         MessageBoxChoice::retry},
        {"Shift-Tab wraps to Cancel", {{Key::back_tab}, {Key::space}}, MessageBoxChoice::cancel},
        {"r", {{Key::character, 'r'}}, MessageBoxChoice::retry},
        {"c", {{Key::character, 'c'}}, MessageBoxChoice::cancel},
        {"Escape dismisses: Cancel", {{Key::escape}}, MessageBoxChoice::cancel},
        {"F4 too", {{Key::close}}, MessageBoxChoice::cancel},
    };
    for (const Case& c : cases) {
        MessageBox box = retry_cancel();
        ASSERT_EQ(box.buttons, (std::vector{MessageBoxChoice::retry, MessageBoxChoice::cancel}));
        for (const KeyPress& key : c.keys) {
            // Checked before each key, so a sequence fails if it ends early: in Tab then Enter,
            // Tab must leave the box open.
            EXPECT_FALSE(box.closed) << c.what;
            press(box, key);
        }
        EXPECT_TRUE(box.closed) << c.what;
        EXPECT_EQ(box.choice, c.choice) << c.what;
    }
}

TEST(MessageBox, ClicksPressTheButtonUnderThemAndTheCloseBoxCancels) {
    MessageBox box = retry_cancel();
    const MessageBoxLayout layout = layout_of(box, desktop);
    ASSERT_EQ(layout.buttons.size(), 2U);
    EXPECT_LT(layout.buttons[0].right(), layout.buttons[1].left);  // Retry left of Cancel
    click(box, desktop, layout.buttons[1].left, layout.buttons[1].top);
    EXPECT_TRUE(box.closed);
    EXPECT_EQ(box.choice, MessageBoxChoice::cancel);

    // A new box, as the first already holds cancel and would pass this check whatever the click
    // did.
    MessageBox again = retry_cancel();
    click(again, desktop, layout.close.left, layout.close.top);
    EXPECT_EQ(again.choice, MessageBoxChoice::cancel);

    // With no buttons named the box has OK alone, and Escape then reports ok, not cancel.
    MessageBox ok("Text", "Title");
    press(ok, {Key::character, 'c'});
    EXPECT_FALSE(ok.closed);  // no Cancel on an OK box
    press(ok, {Key::escape});
    EXPECT_TRUE(ok.closed);
    EXPECT_EQ(ok.choice, MessageBoxChoice::ok);
}

}  // namespace
}  // namespace tarnlow::tty
