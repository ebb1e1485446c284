/*
 * Turns number text into a signed 32-bit value and back. parseNumber strips leading spaces and one
 * sign, then lets the prefix decide whether hexBits or decimalMagnitude reads the rest. Both
 * return an unsigned magnitude, or nothing for empty, malformed or too large digits, and the sign
 * is applied last.
 */
#include "base/number_syntax.h"

#include <charconv>

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

size_t hexPrefixLength(std::string_view text) {
    if (text.starts_with("0x") || text.starts_with("0X")) return 2;
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) return 1;
    return 0;
}

std::optional<uint32_t> hexBits(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        // Before this step value is at most FFFFFFFF, so multiplying by 16 and adding a digit
        // cannot overflow 64 bits.
        value = value * 16 + static_cast<uint64_t>(digit);
        // Leading zeros may make the text long; only the value is bounded.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::optional<uint32_t> decimalMagnitude(std::string_view digits, uint32_t limit) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > limit) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<int32_t> parseNumber(std::string_view text) {
    while (text.starts_with(' ')) text.remove_prefix(1);

    bool negative = false;
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    if (const size_t prefix = hexPrefixLength(text); prefix > 0) {
        const auto bits = hexBits(text.substr(prefix));
        if (!bits) return std::nullopt;
        // Negation works on the two's-complement bits, so it wraps at the
        // bottom of the range instead of overflowing.
        return static_cast<int32_t>(negative ? 0u - *bits : *bits);
    }

    // The negative side reaches one further: "-2147483648" passes, and 0u - 2147483648u keeps the
    // bits 80000000, which convert to the lowest int32_t. Without the minus sign the same digits
    // are refused.
    const uint32_t limit = negative ? 2147483648u : 2147483647u;
    const auto magnitude = decimalMagnitude(text, limit);
    if (!magnitude) return std::nullopt;
    return static_cast<int32_t>(negative ? 0u - *magnitude : *magnitude);
}

std::string numberText(int32_t value) {
    // The longest result, "-2147483648", takes 11 characters, so the conversion always fits.
    // to_chars writes no terminating zero, hence the length comes from result.ptr.
    char text[12];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
