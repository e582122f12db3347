// Form1: the start-up window. A top panel with the two status lines, a button panel that
// slides out from under it, the two timers, and the monitor's public values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "monitor/marquee.h"
#include "monitor/mb_value.h"
#include "monitor/sampler.h"
#include "runtime/form.h"
#include "settings/settings_store.h"
#include "settings/setup_dialog.h"
#include "tray/minimize_to_tray.h"
#include "tray/tray_icon_host.h"

namespace tarnlow {

class Application;

class Form1 final : public Form, public TrayIconOwner, public SetupOptions {
  public:
    explicit Form1(Application& app);

    // --- Public values ---------------------------------------------------------------------
    // The figures SwapSize, minSize, maxSize, absminSize and absmaxSize.
    Figures figures;
    // The options IconMode and marqueeOn are the window's SetupOptions.
    MbValue X;  // the ticker's offset

    // The ticker's timer sleeps while the option is off, so an idle monitor is not woken ten
    // times a second for nothing.
    void set_marqueeOn(const MbValue& value) override;

    // A public value by its name ("SwapSize", "X", ...), for inspection; nullptr if unknown.
    const MbValue* value(std::string_view name) const;

    // --- Controls, back to front -------------------------------------------------------------
    Control Command4;
    Control Frame1;
    Control Command2;
    Control Command3;
    Control Command1;
    Control Frame2;
    Control Label1;
    Control Label2;
    Timer Timer1;
    Timer Timer2;

    // The hidden menu whose items pop up from the tray icon.
    struct MenuItem {
        std::string_view name;
        std::string_view caption;
    };
    static constexpr MenuItem TrayMenu[] = {
        {"About", "&About"}, {"Dash1", "-"}, {"Restore", "&Restore"}, {"Close", "&Close"}};

    // Called by the tray host for the icon's mouse codes 513 ... 518.
    void TrayIconCallback(platform::MouseCode msg) override;
    // Item `chosen` of TrayMenu, picked in a menu the tray host drew itself.
    void tray_menu_chosen(int chosen);
    // The desktop's notification area appeared or went away.
    void notification_area_changed(bool present);

    void on_click(Control& control) override;
    void on_timer(Timer& timer) override;
    // F2 slides the panel out, or back when it is out: the keyboard's way to the buttons.
    void on_function_key(int number) override;

    // The process ends now without its windows (the display is gone): saves the settings and
    // touches nothing else.
    void save_before_ending();

  protected:
    platform::WindowDesc desc() const override;
    double twips_per_unit() const override;
    // The program's start waits for this window: it shows before its texts are measured.
    bool widens_when_shown() const override { return true; }
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Resize() override;

  private:
    // The sampling step, twice a second.
    void Timer1_Timer();
    // The ticker, ten times a second while the option is on.
    void Timer2_Timer();
    // The panel's slide: Frame1 at `step` of its steps out, the window's height in step.
    void panel_step(int step);
    // Frame1's top when the panel is out, in the form's units.
    double panel_out() const;
    void Frame2_Click();
    void Frame1_Click();
    void Command3_Click();

    // Settings file: read at load, written within a minute of a change and at unload.
    void load_settings();
    void apply_settings(const SettingsRead& read);
    Settings current_settings() const;

    // The tray side of the window.
    void register_tray();
    void refresh_tray(const std::string& tooltip);
    void remove_tray_icon();
    void TrayMenu_Click(std::string_view item);
    std::vector<std::string> tray_menu_captions() const;

    Application& app_;
    FigureTexts texts_;
    TickerText ticker_;
    TrayFallback tray_fallback_;
    SettingsStore settings_;
};

}  // namespace tarnlow
