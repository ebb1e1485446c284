#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one number syntax of the score file and of the high-score list: leading
// spaces, an optional sign, then decimal digits or hexadecimal digits after
// "$", "x", "X", "0x" or "0X", and nothing else. Decimal values must fit a
// signed 32-bit integer; hexadecimal values up to FFFFFFFF are read as 32-bit
// two's complement, so "$FFFFFFFF" is -1 and "-$80000000" stays -2147483648.
std::optional<int32_t> parseNumber(std::string_view text);

// Plain decimal: a "-" first when negative, no plus sign, no leading zeros.
std::string numberText(int32_t value);
