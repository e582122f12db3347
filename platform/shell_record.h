// Layout of the 88-byte ANSI notification-icon record (the shell's first record form), shared
// by the tray host that fills it and the platforms that carry it to a real or simulated shell.
//
//   offset size field
//        0    4 cbSize            always 88
//        4    4 hWnd              window that gets the callback message
//        8    4 uID               icon identifier
//       12    4 uFlags            1 message, 2 icon, 4 tip
//       16    4 uCallbackMessage  message sent back to hWnd
//       20    4 hIcon             icon handle
//       24   64 szTip             ANSI text, NUL-terminated within its 64 bytes
//
// All numbers are little-endian, whatever the host's byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tarnlow::platform::shell_record {

inline constexpr std::size_t size = 88;
inline constexpr std::size_t cb_size_offset = 0;
inline constexpr std::size_t window_offset = 4;
inline constexpr std::size_t id_offset = 8;
inline constexpr std::size_t flags_offset = 12;
inline constexpr std::size_t callback_message_offset = 16;
inline constexpr std::size_t icon_offset = 20;
inline constexpr std::size_t tip_offset = 24;
inline constexpr std::size_t tip_size = 64;

inline constexpr std::uint32_t flag_message = 1;
inline constexpr std::uint32_t flag_icon = 2;
inline constexpr std::uint32_t flag_tip = 4;

inline std::uint32_t read_u32(const ShellRecord& record, std::size_t offset) {
    return static_cast<std::uint32_t>(record[offset]) |
           static_cast<std::uint32_t>(record[offset + 1]) << 8 |
           static_cast<std::uint32_t>(record[offset + 2]) << 16 |
           static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

inline void write_u32(ShellRecord& record, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The tooltip as the shell shows it: the tip bytes up to the first NUL (all 64 if none).
inline std::string tip(const ShellRecord& record) {
    std::string text;
    for (std::size_t i = 0; i < tip_size; ++i) {
        const auto byte = record[tip_offset + i];
        if (byte == 0) {
            break;
        }
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

// The record's fields decoded, for platforms that speak to a shell of their own.
struct Fields {
    std::uint32_t window = 0;
    std::uint32_t id = 0;
    std::uint32_t flags = 0;
    std::uint32_t callback_message = 0;
    std::uint32_t icon = 0;
    std::string tip;
};

inline Fields decode(const ShellRecord& record) {
    return Fields{read_u32(record, window_offset), read_u32(record, id_offset),
                  read_u32(record, flags_offset),  read_u32(record, callback_message_offset),
                  read_u32(record, icon_offset),   tip(record)};
}

}  // namespace tarnlow::platform::shell_record
