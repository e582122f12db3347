// The three text rules of every number: display, file text and reading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "monitor/number_text.h"

namespace tarnlow {
namespace {

// The expected text includes the first character, which is a blank or a minus sign.
struct DisplayCase {
    const char* what;
    MbValue value;
    const char* text;
};

// The first place belongs to the sign: a minus for a negative value, a blank for the others, zero
// and negative zero included.
TEST(DisplayText, FollowsTheSignSlotRule) {
    // Reals show at most 15 significant digits, which hides binary residue: 0.1 + 0.2 gives " .3".
    // 123456789012345.6 has 15 digits before the point already, so its fraction is rounded away
    // and the last digit becomes 6. The smallest 32-bit value is written as a subtraction because
    // 2147483648 itself does not fit a 32-bit int.
    const DisplayCase cases[] = {
        {"unset counts as 0", MbValue(), " 0"},
        {"whole 0", MbValue::int16(0), " 0"},
        {"whole 100000", MbValue::int32(100000), " 100000"},
        {"whole negative", MbValue::int16(-3), "-3"},
        {"smallest 32-bit", MbValue::int32(-2147483647 - 1), "-2147483648"},
        {"real without a fraction", MbValue::real(12.0), " 12"},
        {"real negative whole", MbValue::real(-3.0), "-3"},
        {"real 0", MbValue::real(0.0), " 0"},
        {"negative zero has no sign", MbValue::real(-0.0), " 0"},
        {"below 1: no leading 0", MbValue::real(0.5), " .5"},
        {"a tenth", MbValue::real(0.1), " .1"},
        {"negative below 1", MbValue::real(-0.5), "-.5"},
        {"hundredths below 1", MbValue::real(0.05), " .05"},
        {"117 / 10 is not a long expansion", MbValue::real(117 / 10.0), " 11.7"},
        {"one decimal", MbValue::real(1234.5), " 1234.5"},
        {"real 100000", MbValue::real(100000), " 100000"},
        {"0.1 + 0.2 at 15 digits", MbValue::real(0.1 + 0.2), " .3"},
        {"15 significant digits", MbValue::real(1.0 / 3), " .333333333333333"},
        {"rounded in the 15th digit", MbValue::real(2.0 / 3), " .666666666666667"},
        {"15 digits before the point", MbValue::real(123456789012345.6), " 123456789012346"},
        {"14 and 1 digits", MbValue::real(99999999999999.9), " 99999999999999.9"},
        {"large with a fraction", MbValue::real(12345678.9), " 12345678.9"},
        {"exponent when large", MbValue::real(1e15), " 1E+15"},
        {"exponent far out", MbValue::real(1e300), " 1E+300"},
        {"small without an exponent", MbValue::real(0.0001), " .0001"},
        {"exponent when small", MbValue::real(1e-5), " 1E-05"},
        {"negative small", MbValue::real(-1.5e-7), "-1.5E-07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display_text(c.value), c.text) << c.what;
    }
}

TEST(DisplayText, BufferFormGivesTheSameText) {
    for (const MbValue value : {MbValue(), MbValue::real(11.7), MbValue::real(-1.5e-7),
                                MbValue::int32(-2147483647 - 1), MbValue::real(-1e300)}) {
        char buffer[display_text_capacity];
        const std::size_t length = display_text(value, buffer);
        // Must stop the test on failure: the next line reads that many characters and would run
        // past the buffer.
        ASSERT_LE(length, display_text_capacity);
        // The string is built from the returned length, so the check does not depend on a
        // terminating zero in the buffer.
        EXPECT_EQ(std::string(buffer, length), display_text(value));
    }
}

TEST(FileText, IsTheDisplayTextAndOneBlank) {
    // An unset value gives an empty text here, not the " 0" that display_text shows for it.
    EXPECT_EQ(file_text(MbValue()), "");
    EXPECT_EQ(file_text(MbValue::int16(1)), " 1 ");
    EXPECT_EQ(file_text(MbValue::real(117 / 10.0)), " 11.7 ");
    EXPECT_EQ(file_text(MbValue::int32(100000)), " 100000 ");
    EXPECT_EQ(file_text(MbValue::real(0.0)), " 0 ");
    EXPECT_EQ(file_text(MbValue::real(-0.5)), "-.5 ");
}

// The text is a std::string, not a plain pointer, because some cases hold a zero character that
// would end a C string early.
struct ReadCase {
    std::string text;
    std::optional<double> value;
};

// Blanks, tabs and line feeds are skipped wherever they stand, so "1 2" reads as 12. The first
// other character that cannot continue the number ends it, and what was read until then counts:
// "1.2.3" gives 1.2 and "1e3" gives 1, as exponents are not read. Without any digit the value is
// 0.
TEST(ReadNumber, FollowsTheReadingRule) {
    // Some literals are split before a digit because an escape such as \x92 or \0 would otherwise
    // take the digit in as part of itself. The explicit lengths keep the characters after a zero
    // character.
    const ReadCase cases[] = {
        {" 11.7 ", 11.7},
        {"12abc", 12},
        {"", 0},
        {"abc", 0},
        {"1 2", 12},
        {"\t1\t2\n3", 123},
        {" 3 . 2 ", 3.2},
        {"- 5", -5},
        {"+5", 5},
        {"-5", -5},
        {"1.2.3", 1.2},
        {"..5", 0},
        {".5", 0.5},
        {"5.", 5},
        {"0012", 12},
        {"007.50", 7.5},
        {"12.5 Mb", 12.5},
        {"1,5", 1},
        {"1e3", 1},
        {"1E3", 1},
        {"0x1A", 0},
        {"1\r2", 1},  // a CR is no blank: it ends the number
        {std::string("12\0 3", 5), 12},
        {std::string("\0"
                     "5",
                     2),
         0},
        {"\xE2\x88\x92"
         "5",
         0},  // a minus sign that is not "-"
        {"\xFF\xFE"
         "7",
         0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_number(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(ReadNumber, SignsAndPointsAloneReadAsZero) {
    // A second sign ends the number before any digit has come, so "+-5" is 0 and not -5.
    for (const char* text : {"-", "+", ".", "-.", "+.", "+-5", "-+5", "--5", ". .", "-.-"}) {
        const auto value = read_number(text);
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_EQ(*value, 0.0) << text;
    }
}

// A magnitude too large for a double gives no value, never infinity. What decides is the size of
// the number, not the length of the text: a million sevens are refused, while a million zeros
// before a 7 read as 7.
TEST(ReadNumber, HostileLengthsGiveADefinedValue) {
    // 308 zeros still fit a double; 309 do not, and neither do 400 or a million digits.
    EXPECT_EQ(read_number("1" + std::string(308, '0')), 1e308);
    EXPECT_EQ(read_number("1" + std::string(309, '0')), std::nullopt);
    EXPECT_EQ(read_number(std::string(400, '9')), std::nullopt);
    EXPECT_EQ(read_number("-" + std::string(400, '9')), std::nullopt);
    EXPECT_EQ(read_number(std::string(1'000'000, '7')), std::nullopt);
    // Leading zeros and digits after the point carry no magnitude.
    EXPECT_EQ(read_number(std::string(1'000'000, '0') + "7"), 7);
    EXPECT_EQ(read_number("1." + std::string(1'000'000, '0')), 1);
    EXPECT_EQ(read_number("0.1" + std::string(1000, '0') + "1"), 0.1);
    EXPECT_EQ(read_number("2.5" + std::string(1'000'000, 'x')), 2.5);
    // Far below the smallest double: 0.
    EXPECT_EQ(read_number("." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(read_number("." + std::string(1'000'000, '0') + "1"), 0.0);
    // 800 significant digits, beyond what is kept, still read as the nearest double.
    EXPECT_EQ(read_number("1." + std::string(800, '0')), 1.0);
    // 10.0 / 3 is the double nearest to 3.333..., so the 800 digits must arrive at exactly that
    // one.
    EXPECT_EQ(read_number("3." + std::string(799, '3')), 10.0 / 3);
}

TEST(ReadNumber, ResultIsAlwaysFinite) {
    // 309 nines lie above the largest double, and a 9 after 330 zeros lies below the smallest. No
    // value at all passes here too; infinity and NaN do not.
    for (const std::string& text :
         {std::string(400, '9'), "9" + std::string(308, '9'), "." + std::string(330, '0') + "9"}) {
        const auto value = read_number(text);
        EXPECT_TRUE(!value || std::isfinite(*value)) << text.size();
    }
}

// An empty value means that the rounded number does not fit in 16 bits.
struct WholeCase {
    const char* text;
    std::optional<std::int16_t> value;
};

// Rounding comes before the range check, and a half goes to the even neighbour. So 32767.5 becomes
// 32768 and is refused, while -32768.5 becomes -32768 and still fits.
TEST(ReadWholeNumber, RoundsHalvesToEvenWithin16Bits) {
    const WholeCase cases[] = {
        {" 1 ", 1},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"0.5", 0},
        {"1.5", 2},
        {"2.4999", 2},
        {"2.5000001", 3},
        {"-0.4", 0},
        {"", 0},
        {"abc", 0},
        {"32767", 32767},
        {"32767.4", 32767},
        {"32767.5", std::nullopt},
        {"32768", std::nullopt},
        {"-32768", -32768},
        {"-32768.5", -32768},
        {"-32769", std::nullopt},
        {"70000", std::nullopt},
        {"7", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_whole_number(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(read_whole_number(std::string(400, '9')), std::nullopt);
}

// In C++, converting a double to an integer type that cannot hold it is undefined, so these have
// to be refused before any conversion.
TEST(ToInt16, RefusesWhatIsNotANumber) {
    EXPECT_EQ(to_int16(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(to_int16(-std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(to_int16(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(to_int16(1e300), std::nullopt);
}

TEST(NumberReader, FedOneCharacterAtATimeMatchesReadNumber) {
    const std::string text = " -1 2.5x9";
    NumberReader reader;
    for (const char c : text) {
        // The x ends the number, yet the 9 is still fed: characters after the end must leave the
        // value at -12.5.
        reader.feed(c);
    }
    EXPECT_TRUE(reader.finished());
    EXPECT_EQ(reader.value(), read_number(text));
    EXPECT_EQ(reader.value(), -12.5);
}

TEST(DisplayAndReading, AFileLineReadsBackToTheSameText) {
    // What the program writes, it reads back to a value that shows the same.
    for (const MbValue value :
         {MbValue::real(11.7), MbValue::real(1.0 / 3), MbValue::real(-0.5),
          MbValue::real(123456789012345.6), MbValue::int32(100000), MbValue::real(0.0001)}) {
        const auto back = read_number(file_text(value));
        ASSERT_TRUE(back.has_value());
        // The texts are compared, not the doubles: a third is written as .333333333333333 and
        // reads back as a slightly different double that shows the same. The whole 100000 likewise
        // comes back as a real.
        EXPECT_EQ(display_text(MbValue::real(*back)), display_text(value));
    }
}

}  // namespace
}  // namespace tarnlow
