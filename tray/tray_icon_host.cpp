#include "tray/tray_icon_host.h"

#include "platform/shell_record.h"

namespace tarnlow {

namespace record = platform::shell_record;

frmTrayIcon::frmTrayIcon(FormRuntime& runtime) : Form(runtime, "frmTrayIcon") {}

platform::WindowDesc frmTrayIcon::desc() const {
    // Never shown: it only owns the tray icon and takes the shell's notifications.
    return {.name = "frmTrayIcon",
            .caption = "",
            .bounds = {420, 4350, 1560, 825},
            .border = platform::WindowBorder::none,
            .close_box = false,
            .minimize_box = false,
            .maximize_box = false,
            .in_taskbar = false,
            .icon = platform::IconId::host};
}

void frmTrayIcon::Form_Load() {
    IconIsOn = false;
}

void frmTrayIcon::Form_Unload() {
    Update(false);
}

void fill_tip(platform::ShellRecord& data, std::string_view text) {
    std::size_t i = 0;
    for (; i < text.size() && i < record::tip_size - 1; ++i) {
        // The shell takes the ANSI code page; the program's tips are plain ASCII figures.
        const auto c = static_cast<unsigned char>(text[i]);
        data[record::tip_offset + i] = c < 0x80 ? c : static_cast<std::uint8_t>('?');
    }
    data[record::tip_offset + i++] = 0;
    for (; i < record::tip_size; ++i) {
        data[record::tip_offset + i] = ' ';
    }
}

void frmTrayIcon::Update(bool IconOn) {
    load();
    auto& shell = platform();
    if (IconOn) {
        record::write_u32(IconData, record::cb_size_offset, record::size);
        record::write_u32(IconData, record::window_offset, native_handle());
        record::write_u32(IconData, record::id_offset, icon_id);
        record::write_u32(IconData, record::flags_offset,
                          record::flag_message | record::flag_icon | record::flag_tip);
        record::write_u32(IconData, record::callback_message_offset, callback_message);
        record::write_u32(IconData, record::icon_offset, shell.native_icon_handle(icon()));
        fill_tip(IconData, caption());
        shell.shell_notify_icon(
            IconIsOn ? platform::ShellMessage::modify : platform::ShellMessage::add, IconData);
        IconIsOn = true;
        return;
    }
    if (IconIsOn) {
        record::write_u32(IconData, record::cb_size_offset, record::size);
        record::write_u32(IconData, record::window_offset, native_handle());
        record::write_u32(IconData, record::id_offset, icon_id);
        shell.shell_notify_icon(platform::ShellMessage::remove, IconData);
    }
    IconIsOn = false;
}

void frmTrayIcon::on_shell_callback(platform::MouseCode code) {
    trayMsg = code;
    if (inCallback) {
        return;  // a notification during a running callback (its menu, a window) is dropped
    }
    inCallback = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{inCallback};
    if (trayMsg >= first_passed_code && trayMsg <= last_passed_code) {
        // Nothing is caught here: a failing callback ends the program as a failing button does
        // (windows/application.cpp).
        if (callback_ != nullptr) {
            callback_->TrayIconCallback(trayMsg);
        }
    }
}

}  // namespace tarnlow
