/*
 * Draws text, captions, fills and line boxes into the curses screen buffer one cell at a time. The
 * drawing methods all end in put(), which applies the clip and makes the curses call, so they take
 * positions outside the clip and lose just those cells. A cell drawn later replaces an earlier
 * one, and the box methods count on that order. The two text helpers, for mnemonic markers and
 * line wrapping, draw nothing.
 */
#include "platform/tty/canvas.h"

#include <algorithm>
#include <cctype>

#include "platform/tty/curses_api.h"

namespace tarnlow::tty {

namespace {

chtype curses_attrs(int attrs) {
    chtype result = A_NORMAL;
    if ((attrs & attr_reverse) != 0) {
        result |= A_REVERSE;
    }
    if ((attrs & attr_bold) != 0) {
        result |= A_BOLD;
    }
    if ((attrs & attr_underline) != 0) {
        result |= A_UNDERLINE;
    }
    if ((attrs & attr_dim) != 0) {
        result |= A_DIM;
    }
    return result;
}

// The byte goes through unsigned char first: where char is signed, an upper-half byte would be
// negative and spill into the attribute bits of a chtype. Control bytes must not reach curses
// either, since a tab or newline would move the cursor and one byte would no longer be one cell.
chtype printable(char byte) {
    const auto code = static_cast<unsigned char>(byte);
    return code >= 0x20 && code < 0x7f ? code : static_cast<chtype>('?');
}

}  // namespace

// "&Retry" gives "Retry" with key 'r' at index 0, and "A&&B" gives "A&B" with no mnemonic. The
// first marked letter wins; later markers are dropped without effect. A '&' at the very end marks
// nothing and is kept.
std::string plain_caption(std::string_view caption, Mnemonic* mnemonic) {
    std::string text;
    Mnemonic found;
    for (std::string_view::size_type i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && found.key == 0) {
                // The letter is appended just below, so the present length is the index it will
                // have.
                found.underlined = text.size();
                found.key = static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i])));
            }
        }
        text.push_back(caption[i]);
    }
    if (mnemonic != nullptr) {
        *mnemonic = found;
    }
    return text;
}

void Canvas::put(int column, int row, unsigned long glyph, int attrs) const {
    if (clip_.contains(column, row)) {
        mvaddch(row, column, static_cast<chtype>(glyph) | curses_attrs(attrs));
    }
}

void Canvas::fill(const CellRect& rect, int attrs) const {
    const CellRect area = intersect(clip_, rect);
    for (int row = area.top; row < area.bottom(); ++row) {
        for (int column = area.left; column < area.right(); ++column) {
            put(column, row, ' ', attrs);
        }
    }
}

int Canvas::text(int column, int row, std::string_view text, int attrs) const {
    for (char byte : text) {
        put(column++, row, printable(byte), attrs);
    }
    // Counts the clipped bytes too, so a caller can go on from here with the next piece.
    return column;
}

int Canvas::caption(int column, int row, std::string_view caption, int attrs) const {
    Mnemonic mnemonic;
    const std::string text = plain_caption(caption, &mnemonic);
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        put(column++, row, printable(text[i]),
            i == mnemonic.underlined ? attrs | attr_underline : attrs);
    }
    return column;
}

void Canvas::horizontal_line(int column, int row, int length, int attrs) const {
    for (int i = 0; i < length; ++i) {
        put(column + i, row, ACS_HLINE, attrs);
    }
}

void Canvas::separator(const CellRect& box, int row, int attrs) const {
    // With left 4 and width 10 the line covers columns 5 to 12 and the joints stand at 4 and 13.
    horizontal_line(box.left + 1, row, box.width - 2, attrs);
    put(box.left, row, ACS_LTEE, attrs);
    put(box.right() - 1, row, ACS_RTEE, attrs);
}

void Canvas::frame(const CellRect& rect, int attrs) const {
    if (rect.empty()) {
        return;
    }
    if (rect.height == 1) {
        horizontal_line(rect.left, rect.top, rect.width, attrs);
        return;
    }
    const int right = rect.right() - 1;
    const int bottom = rect.bottom() - 1;
    horizontal_line(rect.left + 1, rect.top, rect.width - 2, attrs);
    horizontal_line(rect.left + 1, bottom, rect.width - 2, attrs);
    for (int row = rect.top + 1; row < bottom; ++row) {
        put(rect.left, row, ACS_VLINE, attrs);
        put(right, row, ACS_VLINE, attrs);
    }
    put(rect.left, rect.top, ACS_ULCORNER, attrs);
    put(right, rect.top, ACS_URCORNER, attrs);
    put(rect.left, bottom, ACS_LLCORNER, attrs);
    put(right, bottom, ACS_LRCORNER, attrs);
}

std::vector<std::string> wrap_words(std::string_view text, int width) {
    std::vector<std::string> lines;
    const auto limit = static_cast<std::size_t>(std::max(1, width));
    while (!text.empty()) {
        if (text.size() <= limit) {
            lines.emplace_back(text);
            break;
        }
        // The search includes index `limit`, so a word that exactly fills the line still fits:
        // "alpha beta" at width 5 gives "alpha" and "beta". At width 4 it gives "alph", "a" and
        // "beta". A blank at index 0 does not count as a break, so the cut is at least 1 and the
        // loop ends.
        std::size_t cut = text.rfind(' ', limit);
        const bool at_blank = cut != std::string_view::npos && cut > 0;
        if (!at_blank) {
            cut = limit;
        }
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut + (at_blank ? 1 : 0));
    }
    return lines;
}

}  // namespace tarnlow::tty
