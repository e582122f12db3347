// Keeps Xlib's record of unanswered requests bounded under Qt's X11 platform.
#pragma once

namespace tarnlow::qt {

// Qt sets a window's WM_NAME through Xlib beside its own xcb requests. Xlib keeps a record of
// every request it sends until it reads a reply after it, and under Qt it never reads any: a
// caption that changes ten times a second (the ticker) would grow the heap by about 1 MB an
// hour. One Xlib round trip every so many title changes lets Xlib drop those records.
class XlibRequests {
  public:
    // To be called after each window title change.
    void title_changed();

  private:
    static constexpr int changes_per_round_trip = 64;
    int changes_ = 0;
};

}  // namespace tarnlow::qt
