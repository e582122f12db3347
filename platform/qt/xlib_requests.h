// What the Qt platform asks of Xlib under Qt's X11 platform: its record of unanswered requests
// kept bounded, and the display's default screen.
#pragma once

namespace tarnlow::qt {

// The number of the X screen Qt's connection opened (the ".1" of DISPLAY=:0.1), whose tray Qt
// docks its icons in; 0 where there is no X11 display.
int x11_default_screen();

// Qt sets a window's WM_NAME through Xlib beside its own xcb requests. Xlib keeps a record of
// every request it sends until it reads a reply after it, and under Qt it never reads any: a
// caption that changes ten times a second (the ticker) would grow the heap by about 1 MB an
// hour. One Xlib round trip every so many title changes lets Xlib drop those records.
class XlibRequests {
  public:
    // To be called after each window title change.
    void title_changed();

  private:
    static constexpr int changes_per_round_trip = 1024;
    int changes_ = 0;
};

}  // namespace tarnlow::qt
