#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The score file holds names as Latin-1 bytes, one byte per character, while
// the window's texts are UTF-8. These convert between the two.

// Each Latin-1 byte becomes its UTF-8 character.
std::string latin1ToUtf8(std::string_view latin1);

// The first `maxCharacters` characters of a UTF-8 text as Latin-1 bytes, each
// character one byte. Control characters (isControlByte) are left out and do
// not count; characters Latin-1 lacks become '?', and so does each byte of a
// malformed UTF-8 sequence, counted as one character.
std::string latin1FromUtf8(std::string_view utf8, size_t maxCharacters);

// The bytes no name carries into the score file: the C0 controls 0x00-0x1F
// and 0x7F, which could end a line or the data early, and the C1 controls
// 0x80-0x9F, which a terminal showing the file would obey.
bool isControlByte(char latin1);
