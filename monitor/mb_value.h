// The dynamically typed number behind every public figure and option of the main window.
#pragma once

#include <cstdint>

namespace tarnlow {

class MbValue {
  public:
    enum class Type : std::uint8_t { unset, int16, int32, real };

    constexpr MbValue() = default;
    static constexpr MbValue int16(std::int16_t value) { return MbValue(Type::int16, value); }
    static constexpr MbValue int32(std::int32_t value) { return MbValue(Type::int32, value); }
    static constexpr MbValue real(double value) { return MbValue(Type::real, value); }

    constexpr Type type() const { return type_; }
    constexpr bool is_unset() const { return type_ == Type::unset; }
    // The value as a number: unset counts as 0.
    constexpr double number() const { return number_; }

    // The same type and the same value: what decides whether a text built from it is stale.
    friend constexpr bool operator==(const MbValue&, const MbValue&) = default;

  private:
    constexpr MbValue(Type type, double number) : type_(type), number_(number) {}

    Type type_ = Type::unset;
    double number_ = 0;
};

// Numeric comparisons, unset counting as 0.
constexpr bool operator<(const MbValue& a, const MbValue& b) {
    return a.number() < b.number();
}
constexpr bool operator>(const MbValue& a, const MbValue& b) {
    return a.number() > b.number();
}

}  // namespace tarnlow
