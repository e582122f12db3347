// The shell's table of notification-area icons, for the platforms that stand in for a shell of
// their own: the same answers the real shell gives to the 88-byte record.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/shell_record.h"

namespace tarnlow::platform {

class ShellIcons {
  public:
    using Icon = shell_record::Fields;

    // Applies one shell call. Adding an icon that is there, or changing or deleting one that is
    // not, fails and changes nothing; a change takes only the fields its flags name. Returns
    // whether what the area shows (its icons, their pictures and tips) changed.
    bool apply(ShellMessage message, const ShellRecord& record) {
        // A change byte for byte the one before finds the icon as that one left it (or finds
        // none again): only a call here gives an icon other fields, and a call that removes one
        // cannot bring it back. So it is not decoded and compared field by field, which the
        // main window's tooltip, sent on every tick in the tray, would cost each time.
        const bool repeated =
            message == ShellMessage::modify && last_was_modify_ && record == last_record_;
        last_was_modify_ = message == ShellMessage::modify;
        last_record_ = record;
        if (repeated) {
            return false;
        }
        const Icon fields = shell_record::decode(record);
        const auto found = std::find_if(icons_.begin(), icons_.end(), [&](const Icon& icon) {
            return icon.window == fields.window && icon.id == fields.id;
        });
        if (message == ShellMessage::remove) {
            if (found == icons_.end()) {
                return false;
            }
            icons_.erase(found);
            return true;
        }
        const bool adding = message == ShellMessage::add;
        if (adding == (found != icons_.end())) {
            return false;
        }
        Icon& icon =
            adding ? icons_.emplace_back(Icon{fields.window, fields.id, 0, 0, 0, {}}) : *found;
        const Icon before = icon;
        icon.flags |= fields.flags;
        if ((fields.flags & shell_record::flag_message) != 0) {
            icon.callback_message = fields.callback_message;
        }
        if ((fields.flags & shell_record::flag_icon) != 0) {
            icon.icon = fields.icon;
        }
        if ((fields.flags & shell_record::flag_tip) != 0) {
            icon.tip = fields.tip;
        }
        return adding || icon.tip != before.tip || icon.icon != before.icon;
    }

    // Drops every icon of a window that is gone.
    bool remove_window(std::uint32_t window) {
        return std::erase_if(icons_, [window](const Icon& icon) { return icon.window == window; }) >
               0;
    }

    // The notification area went away, and its icons with it.
    void clear() { icons_.clear(); }

    const std::vector<Icon>& icons() const { return icons_; }

    // The icon with the given identifier, whichever window owns it; nullptr if none.
    const Icon* find_id(std::uint32_t id) const {
        const auto found = std::find_if(icons_.begin(), icons_.end(),
                                        [id](const Icon& icon) { return icon.id == id; });
        return found == icons_.end() ? nullptr : &*found;
    }

  private:
    std::vector<Icon> icons_;
    bool last_was_modify_ = false;
    ShellRecord last_record_{};
};

}  // namespace tarnlow::platform
