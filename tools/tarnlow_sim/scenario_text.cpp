/*
 * Takes scenario lines apart and converts texts to and from their quoted form. trim and split_word
 * separate a command from its arguments, unquote reads an expected text, and escape writes a value
 * for printing. The last two must keep the same set of escapes: a text that is escaped and put in
 * double quotes is read back unchanged by unquote.
 */
#include "tools/tarnlow_sim/scenario_text.h"

namespace tarnlow::scenario {
namespace {

constexpr const char* blanks = " \t\r\n";

}  // namespace

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(blanks);
    // Text of blanks only has no first character to keep; without this return, substr would throw
    // on npos.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Expects text already trimmed at the front: a leading blank would give an empty first word. "swap
// 10 20" gives "swap" and "10 20".
std::pair<std::string, std::string> split_word(const std::string& text) {
    const auto end = text.find_first_of(" \t");
    if (end == std::string::npos) {
        return {text, {}};
    }
    return {text.substr(0, end), trim(text.substr(end))};
}

std::optional<std::string> unquote(const std::string& quoted) {
    if (quoted.size() < 2 || quoted.front() != '"') {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t i = 1; i < quoted.size(); ++i) {
        const char c = quoted[i];
        if (c == '"') {
            // An unescaped quote is accepted only as the last character, so "a"b is rejected
            // instead of being cut short.
            if (i + 1 != quoted.size()) {
                return std::nullopt;
            }
            return text;
        }
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        // Steps onto the character after the backslash, so that \" does not count as the closing
        // quote. A backslash at the very end is rejected before anything past the text is read.
        if (++i == quoted.size()) {
            return std::nullopt;
        }
        switch (quoted[i]) {
            case '"':
                text.push_back('"');
                break;
            case '\\':
                text.push_back('\\');
                break;
            case 'r':
                text.push_back('\r');
                break;
            case 'n':
                text.push_back('\n');
                break;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;  // no closing quote
}

std::string escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\n':
                escaped += "\\n";
                break;
            default:
                escaped.push_back(c);
        }
    }
    return escaped;
}

}  // namespace tarnlow::scenario
