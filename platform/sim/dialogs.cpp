// The simulated message box and pop-up menu: each a nested wait until the script answers it.
#include <algorithm>

#include "platform/sim/sim_platform.h"

namespace tarnlow::sim {

void SimPlatform::message_box(std::string_view text, std::string_view title, int style) {
    Wait box;
    box.kind = Wait::Kind::message_box;
    box.title.assign(title);
    box.text.assign(text);
    box.style = style;
    nested_wait(std::move(box));
}

int SimPlatform::popup_menu(platform::WindowId owner, const std::vector<std::string>& captions) {
    Wait menu;
    menu.kind = Wait::Kind::menu;
    menu.window = owner;
    menu.items = captions;
    return nested_wait(std::move(menu));
}

bool SimPlatform::choose_menu_item(const std::string& name) {
    if (waits_.empty() || waits_.back().kind != Wait::Kind::menu || !waits_.back().open) {
        return false;
    }
    Wait& menu = waits_.back();
    if (name == "-") {
        menu.open = false;
        menu.chosen = -1;
        return true;
    }
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        std::string plain = menu.items[i];
        plain.erase(std::remove(plain.begin(), plain.end(), '&'), plain.end());
        if (plain != "-" && plain == name) {
            menu.open = false;
            menu.chosen = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

bool SimPlatform::press_ok() {
    if (waits_.empty() || waits_.back().kind != Wait::Kind::message_box || !waits_.back().open) {
        return false;
    }
    waits_.back().open = false;
    return true;
}

}  // namespace tarnlow::sim
