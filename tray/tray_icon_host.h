// frmTrayIcon: the hidden window that owns the program's one notification-area icon, adds,
// refreshes and removes it, and passes the icon's mouse notifications on to its owner.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "windows/form.h"

namespace tarnlow {

// A window that takes the tray icon's notifications. Its form's tray_icon_owner() returns it.
class TrayIconOwner {
  public:
    virtual void TrayIconCallback(platform::MouseCode msg) = 0;

  protected:
    ~TrayIconOwner() = default;
};

class frmTrayIcon final : public Form {
  public:
    explicit frmTrayIcon(Application& app);

    // True while the host believes its icon is in the tray; it follows the calls made, not
    // what the shell answered.
    bool IconIsOn = false;
    // The window whose TrayIconCallback is called; none until SetCallback.
    Form* Owner = nullptr;
    // The record sent to the shell, kept for the life of the host: fields a call does not set
    // keep their last values.
    platform::ShellRecord IconData{};

    void SetCallback(Form& ob);
    // True shows or refreshes the icon with the host's own icon and caption; false removes it.
    void Update(bool IconOn);

    void on_shell_callback(platform::MouseCode code) override;

    // The mouse codes passed on to the owner: button presses, releases and double clicks.
    static constexpr platform::MouseCode first_passed_code = platform::MouseCode::left_down;
    static constexpr platform::MouseCode last_passed_code = platform::MouseCode::right_double;
    // The callback message the shell sends back: the mouse-move message.
    static constexpr std::uint32_t callback_message =
        static_cast<std::uint32_t>(platform::MouseCode::move);
    static constexpr std::uint32_t icon_id = 1;

  protected:
    platform::WindowDesc desc() const override;
    void Form_Load() override;
    void Form_Unload() override;

  private:
    bool inCallback = false;
    platform::MouseCode trayMsg = platform::MouseCode::none;
};

// The tooltip bytes of the record: the text (cut to 63 characters, non-ASCII as "?"), one NUL,
// then blanks to 64 bytes.
void fill_tip(platform::ShellRecord& record, std::string_view text);

}  // namespace tarnlow
