#include <string>
#include <vector>

#include "base/latin1_text.h"

#include <gtest/gtest.h>

namespace {

TEST(Latin1ToUtf8, KeepsAsciiAndWidensHighBytes) {
    EXPECT_EQ(latin1ToUtf8("Bob  "), "Bob  ");
    EXPECT_EQ(latin1ToUtf8("\xC4ke"), "\xC3\x84ke");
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
                               {"line breaks and end mark", "a\rb\nc\x1A", "a?b?c"},
                               {"DEL and tab", "\x7F\tx", "??x"},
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

TEST(SafeNameByte, ReplacesOnlyBytesThatCouldBreakALine) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool unsafe = byte < 0x20 || byte == 0x7F;
        EXPECT_EQ(safeNameByte(static_cast<char>(byte)), unsafe ? '?' : static_cast<char>(byte)) << byte;
    }
}

}  // namespace
