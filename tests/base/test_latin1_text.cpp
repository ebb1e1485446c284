/*
 * Checks the conversions between Latin-1 and UTF-8 and the control byte test that goes with them.
 * Widening turns a byte from 0x80 up into two UTF-8 bytes. Narrowing takes a limit, here five, and
 * yields at most that many bytes, with a question mark for what Latin-1 cannot hold and nothing at
 * all for control characters.
 */
#include <string>
#include <vector>

#include "base/latin1_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Latin1ToUtf8, KeepsAsciiAndWidensHighBytes) {
    EXPECT_EQ(latin1ToUtf8("Bob  "), "Bob  ");
    EXPECT_EQ(latin1ToUtf8("\xC4ke"), "\xC3\x84ke");
    // The explicit lengths keep the final NUL in both strings; built from a bare literal, they
    // would end before it.
    EXPECT_EQ(latin1ToUtf8(std::string("\x80\xFF\x00", 3)), std::string("\xC2\x80\xC3\xBF\x00", 5));
}

struct NameCase {
    const char* what;
    std::string utf8;
    std::string latin1;
};

void expectLatin1Name(const NameCase& c) { EXPECT_EQ(latin1FromUtf8(c.utf8, 5), c.latin1) << c.what; }

TEST(Latin1FromUtf8, TakesFiveCharactersAsOneByteEach) {
    for (const NameCase& c :
         std::vector<NameCase>{{"start text", "Player Name", "Playe"},
                               {"short", "Bob", "Bob"},
                               {"empty", "", ""},
                               {"spaces kept", " a b c", " a b "},
                               {"Latin-1 letters count as one character", "\xC3\x84\xC3\xB6rjan", "\xC4\xF6rja"},
                               {"highest Latin-1", "\xC3\xBF", "\xFF"},
                               {"outside Latin-1",
                                "Z\xE2\x82\xAC\xF0\x9F\x98\x80"
                                "z",
                                "Z??z"},
                               {"line breaks and end mark left out", "a\rb\nc\x1A", "abc"},
                               {"DEL and tab left out", "\x7F\tx", "x"},
                               {"C1 controls left out, the name kept to five",
                                "\xC2\x9B"
                                "31mAb\xC2\x85\xC2\x9F"
                                "cde",
                                "31mAb"},
                               {"the Latin-1 neighbours of the C1 controls kept", "\xC2\xA0\xC3\xA9~", "\xA0\xE9~"},
                               {"only controls", "\t\r\n\x1B", ""},
                               {"malformed bytes one each",
                                "\xFF\x80"
                                "ab",
                                "??ab"},
                               {"truncated sequence", "ab\xC3", "ab?"},
                               {"overlong encoding",
                                "\xC0\xAF"
                                "x",
                                "??x"},
                               {"surrogate",
                                "\xED\xA0\x80"
                                "x",
                                "???x"}})
        expectLatin1Name(c);
}

TEST(IsControlByte, IsTrueForC0DelAndC1Only) {
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        const bool control = byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
        EXPECT_EQ(isControlByte(static_cast<char>(byte)), control) << byte;
    }
}

}  // namespace
