// Clipped drawing on the terminal's screen buffer, shared by the windows, the controls, the
// taskbar line and the dialogs. Text is the program's single-byte text; bytes a terminal cannot
// show as they are (controls, the code page's upper half) are drawn as '?'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tty/layout.h"

namespace tarnlow::tty {

enum Attr : std::uint8_t {
    attr_normal = 0,
    attr_reverse = 1,
    attr_bold = 2,
    attr_underline = 4,
    attr_dim = 8,
};

// A caption with its '&' mnemonic marker removed ("&&" stands for '&').
struct Mnemonic {
    std::string_view::size_type underlined = std::string_view::npos;  // index in `text`
    char key = 0;  // the lower-case mnemonic letter, 0 if none
};

class Canvas {
  public:
    // Draws only inside `clip`.
    explicit Canvas(CellRect clip) : clip_(clip) {}

    Canvas clipped(const CellRect& rect) const { return Canvas(intersect(clip_, rect)); }
    const CellRect& clip() const { return clip_; }

    void fill(const CellRect& rect, int attrs = attr_normal) const;
    // Writes `text` from (column, row) to the right; returns the column after the text.
    int text(int column, int row, std::string_view text, int attrs = attr_normal) const;
    // Draws `caption` with its '&' marker removed and the mnemonic letter underlined; returns
    // the column after it.
    int caption(int column, int row, std::string_view caption, int attrs = attr_normal) const;
    void frame(const CellRect& rect, int attrs = attr_normal) const;  // a line box
    void horizontal_line(int column, int row, int length, int attrs = attr_normal) const;
    // A line across a box at `row`, joined to its side borders.
    void separator(const CellRect& box, int row, int attrs = attr_normal) const;

  private:
    void put(int column, int row, unsigned long glyph, int attrs) const;

    CellRect clip_;
};

// The caption as shown ('&' markers removed) and its mnemonic.
std::string plain_caption(std::string_view caption, Mnemonic* mnemonic = nullptr);

// `text` in lines of at most `width` columns, broken at blanks (the blank dropped), a word
// longer than a line cut where the line ends.
std::vector<std::string> wrap_words(std::string_view text, int width);

}  // namespace tarnlow::tty
