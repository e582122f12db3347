// The curses session on the controlling terminal: started in the constructor, and the terminal
// given back as it was on every way out: the destructor, `restore()` before a quick exit, and
// the signal-safe `emergency_restore_terminal()` for the signal handlers.
#pragma once

namespace tarnlow::tty {

class Terminal {
  public:
    // Throws std::runtime_error, in words for the user, when there is no usable terminal.
    Terminal();
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Ends curses and gives the terminal back; later calls do nothing.
    void restore() noexcept;
    // Takes the terminal's new size after SIGWINCH.
    void update_size();
    // The next time the screen is shown, redraw it all (the terminal's contents are lost).
    void redraw_all();
    int columns() const;
    int lines() const;

  private:
    void* screen_ = nullptr;  // the curses SCREEN
    bool active_ = false;
};

// Puts the terminal's modes back and leaves the full-screen mode, with signal-safe calls only.
void emergency_restore_terminal() noexcept;

}  // namespace tarnlow::tty
