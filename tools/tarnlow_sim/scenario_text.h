// Small text helpers of the scenario language.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <utility>

namespace tarnlow::scenario {

// Without blanks, tabs and line ends at either end.
std::string trim(const std::string& text);

// The first word and the rest of the line after the blanks that follow it.
std::pair<std::string, std::string> split_word(const std::string& text);

// The text of a double-quoted string with the escapes \" \\ \r \n; nullopt when it is not one
// (no quotes, an unknown escape, or anything after the closing quote).
std::optional<std::string> unquote(const std::string& quoted);

// The reverse, for printing a value on one line.
std::string escape(const std::string& text);

// A whole number that is the whole text, in decimal; nullopt for anything else.
template <typename Number>
std::optional<Number> parse_number(const std::string& text) {
    Number value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace tarnlow::scenario
