/*
 * Converts names between the window's UTF-8 and one-byte Latin-1. Decoding goes through
 * takeCharacter, which shortens the view it is given by at least one byte a call, so the loop in
 * latin1FromUtf8 ends on malformed text too. Encoding needs no checks, as a Latin-1 byte takes at
 * most two bytes in UTF-8.
 */
#include "base/latin1_text.h"

#include <cstdint>

namespace {

constexpr char32_t kMalformed = 0xFFFFFFFF;

// A malformed sequence gives up only its first byte, so that one bad byte
// cannot swallow the characters after it.
char32_t takeCharacter(std::string_view& text) {
    const auto malformed = [&text] {
        text.remove_prefix(1);
        return kMalformed;
    };
    const auto lead = static_cast<unsigned char>(text.front());
    size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
        text.remove_prefix(1);
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return malformed();
    }
    // Checked before the loop, so a sequence cut off by the end of the text is never read past it.
    if (text.size() < length) return malformed();
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return malformed();
        code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 whose code 0 is below 0x800, and surrogates.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return malformed();
    text.remove_prefix(length);
    return code;
}

}  // namespace

std::string latin1ToUtf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size() * 2);
    for (char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // 0xE9 becomes C3 A9: its top two bits go into the first byte, its low six into the
            // second.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

bool isControlByte(char latin1) {
    const auto byte = static_cast<unsigned char>(latin1);
    return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
}

std::string latin1FromUtf8(std::string_view utf8, size_t maxCharacters) {
    std::string latin1;
    while (!utf8.empty() && latin1.size() < maxCharacters) {
        const char32_t code = takeCharacter(utf8);
        // Must come before the narrowing cast, which would turn U+0141 into "A"; kMalformed is
        // above 0xFF and lands here too.
        if (code > 0xFF) {
            latin1 += '?';
        } else if (!isControlByte(static_cast<char>(code))) {
            latin1 += static_cast<char>(code);
        }
    }
    return latin1;
}
