// The simulated message box and pop-up menu: each a nested wait until the script answers it.
#include <algorithm>

#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

namespace {

// The buttons of a message-box style, first button first.
std::vector<platform::MessageBoxChoice> buttons_of(int style) {
    using platform::MessageBoxChoice;
    // Only the low four bits select the buttons; higher style bits are ignored here. Any other
    // button set is treated as a lone OK.
    if ((style & 0x0F) == (platform::message_box_exclamation_retry_cancel & 0x0F)) {
        return {MessageBoxChoice::retry, MessageBoxChoice::cancel};
    }
    return {MessageBoxChoice::ok};
}

}  // namespace

platform::MessageBoxChoice SimPlatform::message_box(std::string_view text, std::string_view title,
                                                    int style) {
    Wait box;
    box.kind = Wait::Kind::message_box;
    box.title.assign(title);
    box.text.assign(text);
    box.style = style;
    // The wait's answer is a plain number; press_button stored the choice as its integer value,
    // and the cast turns it back.
    return static_cast<platform::MessageBoxChoice>(nested_wait(std::move(box)));
}

int SimPlatform::popup_menu(platform::WindowId owner, const std::vector<std::string>& captions) {
    Wait menu;
    menu.kind = Wait::Kind::menu;
    menu.window = owner;
    menu.items = captions;
    return nested_wait(std::move(menu));
}

// Answers only the innermost wait, and only if it is a menu still open; otherwise it returns false
// and changes nothing.
bool SimPlatform::choose_menu_item(const std::string& name) {
    if (waits_.empty() || waits_.back().kind != Wait::Kind::menu || !waits_.back().open) {
        return false;
    }
    Wait& menu = waits_.back();
    // Dismisses the menu without a choice; -1 keeps that apart from index 0, the first item.
    if (name == "-") {
        menu.open = false;
        menu.chosen = -1;
        return true;
    }
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        std::string plain = menu.items[i];
        // Names are matched without their '&' marks, while separators still count in the index:
        // with "&Show", "-", "E&xit", the name "Exit" gives 2. The first of equal captions wins.
        plain.erase(std::remove(plain.begin(), plain.end(), '&'), plain.end());
        if (plain != "-" && plain == name) {
            menu.open = false;
            menu.chosen = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool SimPlatform::press_button(std::optional<platform::MessageBoxChoice> button) {
    if (waits_.empty() || waits_.back().kind != Wait::Kind::message_box || !waits_.back().open) {
        return false;
    }
    Wait& box = waits_.back();
    const auto buttons = buttons_of(box.style);
    // No button given means the first one: retry on a retry/cancel box, otherwise OK.
    const auto pressed = button.value_or(buttons.front());
    // A button the box lacks, such as cancel on an OK box, is refused and the box stays open.
    if (std::find(buttons.begin(), buttons.end(), pressed) == buttons.end()) {
        return false;
    }
    box.open = false;
    box.chosen = static_cast<int>(pressed);
    return true;
}

}  // namespace tarnlow::sim
