#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The score file holds names as Latin-1 bytes, one byte per character, while
// the window's texts are UTF-8. These convert between the two.

// Each Latin-1 byte becomes its UTF-8 character.
std::string latin1ToUtf8(std::string_view latin1);

// The first `maxCharacters` characters of a UTF-8 text as Latin-1 bytes, each
// character one byte. Characters that would damage a line of the score file
// (controls below U+0020, U+007F) and characters Latin-1 lacks become '?'; so
// does each byte of a malformed UTF-8 sequence, counted as one character.
std::string latin1FromUtf8(std::string_view utf8, size_t maxCharacters);

// The byte a Latin-1 name may carry into the score file: controls and 0x7F,
// which could end a line or the data early, become '?'.
char safeNameByte(char latin1);
