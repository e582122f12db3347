// The shell's table of notification-area icons that the desktop and terminal platforms keep:
// what each call changes, and that a call repeated byte for byte changes nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell_icons.h"

namespace tarnlow::platform {
namespace {

namespace record = shell_record;

ShellRecord make_record(std::uint32_t window, std::uint32_t flags, char tip) {
    ShellRecord data{};
    record::write_u32(data, record::cb_size_offset, record::size);
    record::write_u32(data, record::window_offset, window);
    record::write_u32(data, record::id_offset, 1);
    record::write_u32(data, record::flags_offset, flags);
    record::write_u32(data, record::icon_offset, 9);
    data[record::tip_offset] = static_cast<std::uint8_t>(tip);
    return data;
}

// The tips shown, in order, or "-" for none.
std::string tips(const ShellIcons& table) {
    std::string shown;
    for (const auto& icon : table.icons()) {
        shown += icon.tip;
    }
    return shown.empty() ? "-" : shown;
}

TEST(ShellIcons, EachCallChangesWhatTheShellRulesSayAndARepeatedChangeNothing) {
    const ShellRecord a = make_record(5, 7, 'a');
    const ShellRecord b = make_record(5, 7, 'b');
    const ShellRecord b_no_tip = make_record(5, 3, 'c');  // icon and message only
    const ShellRecord other = make_record(6, 7, 'o');
    struct Step {
        ShellMessage message;
        const ShellRecord* data;
        bool changed;
        const char* shown;
    };
    const std::vector<Step> steps = {
        {ShellMessage::modify, &a, false, "-"},  // not there
        {ShellMessage::modify, &a, false, "-"},  // still not there
        {ShellMessage::add, &a, true, "a"},
        {ShellMessage::modify, &a, false, "a"},  // the same fields again
        {ShellMessage::modify, &b, true, "b"},
        {ShellMessage::modify, &b, false, "b"},
        {ShellMessage::modify, &b_no_tip, false, "b"},  // the tip is not named, so kept
        {ShellMessage::modify, &a, true, "a"},
        {ShellMessage::add, &other, true, "ao"},
        {ShellMessage::modify, &a, false, "ao"},  // an unchanged repeat after another call
        {ShellMessage::remove, &a, true, "o"},
        {ShellMessage::modify, &a, false, "o"},  // removed: a change cannot bring it back
        {ShellMessage::modify, &a, false, "o"},
        {ShellMessage::add, &a, true, "oa"},
    };
    ShellIcons table;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(table.apply(steps[i].message, *steps[i].data), steps[i].changed);
        EXPECT_EQ(tips(table), steps[i].shown);
    }
}

TEST(ShellIcons, TheSameChangeAfterTheAreaWentAwayFindsNoIcon) {
    const ShellRecord a = make_record(5, 7, 'a');
    ShellIcons table;
    ASSERT_TRUE(table.apply(ShellMessage::add, a));
    EXPECT_FALSE(table.apply(ShellMessage::modify, a));
    table.clear();
    EXPECT_FALSE(table.apply(ShellMessage::modify, a));
    EXPECT_EQ(tips(table), "-");
    EXPECT_TRUE(table.apply(ShellMessage::add, a));
    EXPECT_EQ(tips(table), "a");
}

}  // namespace
}  // namespace tarnlow::platform
