// The Win32 platform's own: its making and ending, its tables of windows, controls and icons.
#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <exception>

#include "platform/win32/dialogs.h"
#include "platform/win32/resource.h"

namespace tarnlow::win32 {

namespace {

using platform::ControlId;
using platform::ControlKind;
using platform::Event;
using platform::IconId;
using platform::TimerId;
using platform::WindowId;

// The entry of a table kept in order of its ids (ids only grow), or the table's end.
template <typename Table, typename Id>
auto find_entry(Table& table, Id id) {
    // The binary search lands on the first entry whose id is not below the wanted one. With ids 1,
    // 2 and 5, asking for 3 lands on 5, so the id is compared again before the entry counts as
    // found.
    const auto place =
        std::lower_bound(table.begin(), table.end(), id,
                         [](const auto& entry, Id wanted) { return entry.id < wanted; });
    return place != table.end() && place->id == id ? place : table.end();
}

// A value past the last slot, such as 3, gives slot 0, which keeps lookups inside the
// three-element icon arrays.
std::size_t icon_index(IconId icon) {
    return static_cast<std::size_t>(icon) < 3 ? static_cast<std::size_t>(icon) : 0;
}

HICON load_icon(HINSTANCE instance, int resource, int size_metric_x, int size_metric_y) {
    // Shared icons stay loaded for the life of the process and are never destroyed by hand.
    auto* icon = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(resource), IMAGE_ICON,
                                               GetSystemMetrics(size_metric_x),
                                               GetSystemMetrics(size_metric_y), LR_SHARED));
    // A build without icons of its own shows the system's application icon.
    return icon != nullptr ? icon : LoadIcon(nullptr, IDI_APPLICATION);
}

}  // namespace

Win32Platform::Win32Platform(HINSTANCE instance)
    : instance_(instance),
      window_classes_(instance),
      frame_class_(instance),
      font_(units_),
      timers_(instance,
              [this](TimerId timer, WindowId owner) { deliver(Event::tick(timer, owner)); }) {
    // Every member is already constructed here, so the failure path can use the tray although the
    // constructor has not finished.
    if (!timers_.ready()) {
        end_with_failure("Could not create the timers' window.");
    }
    // The order matters: icon_index turns an IconId's numeric value straight into a position in
    // this list.
    constexpr std::array<int, 3> resources{TARNLOW_ICON_PROGRAM, TARNLOW_ICON_HOST,
                                           TARNLOW_ICON_SETUP};
    for (std::size_t i = 0; i < resources.size(); ++i) {
        big_icons_[i] = load_icon(instance, resources[i], SM_CXICON, SM_CYICON);
        small_icons_[i] = load_icon(instance, resources[i], SM_CXSMICON, SM_CYSMICON);
    }
}

Win32Platform::~Win32Platform() {
    // Comes before the windows go, since destroying them sends messages whose handlers can deliver
    // events.
    stop_events();
    destroy_all();
}

// ExitProcess does not unwind the stack, so the destructor never runs for a platform that lives
// there; the tray icon is therefore taken out by hand. Events stop first because a message box
// runs its own message loop.
void Win32Platform::end_with_failure(std::string_view text) {
    stop_events();
    tray_.remove();
    show_message_box(nullptr, text, "Tarnlow", MB_ICONERROR | MB_OK);
    ExitProcess(1);
}

// The table holds pointers, so the result survives other windows being added, but not this
// window's destruction.
Window* Win32Platform::find_window(WindowId window) {
    for (const auto& entry : windows_) {
        if (entry->id() == window) {
            return entry.get();
        }
    }
    return nullptr;
}

Window* Win32Platform::find_window(HWND hwnd) {
    for (const auto& window : windows_) {
        if (window->hwnd() == hwnd) {
            return window.get();
        }
    }
    return nullptr;
}

Win32Platform::Control* Win32Platform::find_control(ControlId control) {
    const auto found = find_entry(controls_, control);
    return found != controls_.end() ? &*found : nullptr;
}

Win32Platform::Control* Win32Platform::find_control(HWND hwnd) {
    if (hwnd == nullptr) {
        return nullptr;
    }
    // Control ids double as the system's child-window ids. A window that is not in the table may
    // carry the same number, so the handle must match too.
    Control* control = find_control(ControlId{static_cast<std::uint32_t>(GetDlgCtrlID(hwnd))});
    return control != nullptr && control->hwnd == hwnd ? control : nullptr;
}

HICON Win32Platform::big_icon(IconId icon) const {
    return big_icons_[icon_index(icon)];
}

HICON Win32Platform::small_icon(IconId icon) const {
    return small_icons_[icon_index(icon)];
}

}  // namespace tarnlow::win32
