#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Lines of UTF-8 text, kept in blocks of a few hundred lines that each hold
// their text in one string: a line costs its bytes and four more, and a table
// of millions of lines is handed from one store to another by moving blocks,
// not lines.
class LineStore {
public:
    size_t count() const { return blockStart_.back(); }
    std::string_view line(size_t index) const;

    void pushBack(std::string_view text);
    void pushBlanks(size_t count);

    // Lines [first, first + count) become `with`.
    void replace(size_t first, size_t count, const std::vector<std::string>& with);

    // Lines 0..n-1 become the lines of `head`, n being its count, which must
    // not exceed this store's. Takes `head`'s blocks whole.
    void overwriteHead(LineStore&& head);

    // Offsets into the text of all lines joined by line breaks, in the
    // characters assistive technology counts: UTF-16 code units.
    size_t characterCount() const;
    size_t characterOffsetOfLine(size_t index) const;
    // The line holding `offset`, the line break after it included.
    size_t lineAtCharacterOffset(size_t offset) const;

private:
    // A block holds lines of text, or only empty lines, as many as there
    // are: the empty lines a table leaves below it cost nothing each.
    struct Block {
        std::string text;
        std::vector<uint32_t> ends;  // where each line ends in `text`
        size_t blanks = 0;           // the empty lines of a block without text
        size_t characters = 0;       // of all its lines, no line breaks
        bool blankRun() const { return ends.empty(); }
        size_t count() const { return blankRun() ? blanks : ends.size(); }
        std::string_view line(size_t index) const;
        void pushBack(std::string_view text);
        void fit();
    };

    size_t blockOf(size_t line) const;
    // Splits a run of empty lines so that the lines from `line` on to at
    // most a block's worth stand in a block of their own.
    void isolate(size_t line);
    void reindexFrom(size_t block);
    void updateCharacterIndex() const;
    // Rebuilds blocks [firstBlock, lastBlock) from `lines`.
    void rebuildBlocks(size_t firstBlock, size_t lastBlock, const std::vector<std::string_view>& lines);

    std::vector<Block> blocks_;
    std::vector<size_t> blockStart_{0};  // first line of each block, then the count
    // Characters before each block, line breaks included; rebuilt when asked
    // for after a change.
    mutable std::vector<size_t> blockCharacterStart_;
    mutable bool characterIndexStale_ = true;
};

// The UTF-16 code units of a UTF-8 text: one for each character, two for a
// character beyond the Basic Multilingual Plane.
size_t utf16Length(std::string_view utf8);
