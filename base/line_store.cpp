/*
 * Keeps a text as blocks of lines and finds places in it by binary search over running sums:
 * blockStart_ for line numbers, blockCharacterStart_ for character offsets. Appending updates the
 * end of the line index directly, while replace and overwriteHead exchange blocks and then
 * reindex. Each change marks the character index stale, and the offset methods bring it up to date
 * before they use it. A run of empty lines is stored as a count alone, hence the branches on
 * blankRun().
 */
#include "base/line_store.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Small enough that an edit rebuilds a few kilobytes, large enough that the
// index over the blocks of a table of millions stays small.
constexpr size_t kBlockLines = 512;

}  // namespace

size_t utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xc0) != 0x80) ++units;  // a character starts here
        if (byte >= 0xf0) ++units;           // and needs a surrogate pair
    }
    return units;
}

std::string_view LineStore::Block::line(size_t index) const {
    if (blankRun()) return {};
    const size_t begin = index == 0 ? 0 : ends[index - 1];
    return std::string_view(text).substr(begin, ends[index] - begin);
}

void LineStore::Block::pushBack(std::string_view line) {
    text.append(line);
    ends.push_back(static_cast<uint32_t>(text.size()));
    characters += utf16Length(line);
}

size_t LineStore::blockOf(size_t line) const {
    // Finds the last block that starts at or before the line. The closing count is left out of the
    // search, so a line equal to count() falls in the last block.
    return static_cast<size_t>(std::upper_bound(blockStart_.begin(), blockStart_.end() - 1, line) -
                               blockStart_.begin()) -
           1;
}

std::string_view LineStore::line(size_t index) const {
    const size_t block = blockOf(index);
    return blocks_.at(block).line(index - blockStart_[block]);
}

void LineStore::Block::fit() {
    text.shrink_to_fit();
    ends.shrink_to_fit();
}

void LineStore::pushBack(std::string_view text) {
    // Text cannot join a run of empty lines: once `ends` has an entry, the block's count() no
    // longer looks at `blanks`.
    if (blocks_.empty() || blocks_.back().blankRun() || blocks_.back().count() >= kBlockLines) {
        // A full block takes no more; the room it grew into goes back.
        if (!blocks_.empty()) blocks_.back().fit();
        blocks_.emplace_back();
        // The old count becomes the new block's start and its copy the new count: {0, 512} turns
        // into {0, 512, 512}, and the increment below makes it {0, 512, 513}.
        blockStart_.push_back(blockStart_.back());
    }
    blocks_.back().pushBack(text);
    ++blockStart_.back();
    characterIndexStale_ = true;
}

void LineStore::pushBlanks(size_t count) {
    if (count == 0) return;
    if (blocks_.empty() || !blocks_.back().blankRun()) {
        blocks_.emplace_back();
        blockStart_.push_back(blockStart_.back());
    }
    blocks_.back().blanks += count;
    blockStart_.back() += count;
    characterIndexStale_ = true;
}

void LineStore::isolate(size_t line) {
    if (line >= count()) return;
    const size_t block = blockOf(line);
    if (!blocks_[block].blankRun() || blocks_[block].blanks <= kBlockLines) return;
    const size_t before = line - blockStart_[block];
    const size_t own = std::min(kBlockLines, blocks_[block].blanks - before);
    const size_t after = blocks_[block].blanks - before - own;
    std::vector<Block> parts;
    for (const size_t blanks : {before, own, after}) {
        if (blanks == 0) continue;
        parts.emplace_back().blanks = blanks;
    }
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(block));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(block), parts.begin(), parts.end());
    reindexFrom(block);
}

void LineStore::reindexFrom(size_t block) {
    blockStart_.resize(blocks_.size() + 1);
    // The sums go on from blockStart_[block], so the blocks before `block` must be unchanged.
    for (size_t b = block; b < blocks_.size(); ++b) blockStart_[b + 1] = blockStart_[b] + blocks_[b].count();
    characterIndexStale_ = true;
}

void LineStore::rebuildBlocks(size_t firstBlock, size_t lastBlock, const std::vector<std::string_view>& lines) {
    std::vector<Block> rebuilt;
    for (const std::string_view text : lines) {
        if (rebuilt.empty() || rebuilt.back().count() >= kBlockLines) rebuilt.emplace_back();
        rebuilt.back().pushBack(text);
    }
    for (Block& block : rebuilt) block.fit();
    const auto first = blocks_.begin() + static_cast<std::ptrdiff_t>(firstBlock);
    // `lines` may hold views into the blocks erased here, so their text has to be copied into
    // `rebuilt` first.
    blocks_.erase(first, blocks_.begin() + static_cast<std::ptrdiff_t>(lastBlock));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(firstBlock), std::make_move_iterator(rebuilt.begin()),
                   std::make_move_iterator(rebuilt.end()));
    reindexFrom(firstBlock);
}

void LineStore::replace(size_t first, size_t count, const std::vector<std::string>& with) {
    // Subtracting instead of adding first and count keeps a huge count from wrapping round and
    // passing the check.
    if (first > this->count() || count > this->count() - first) throw std::out_of_range("LineStore::replace");
    // With no blocks there is none to rebuild, and blocks_.size() - 1 below would wrap round.
    if (blocks_.empty()) {
        for (const std::string& text : with) pushBack(text);
        return;
    }
    isolate(first);
    if (count > 0) isolate(first + count - 1);
    // The blocks that hold the lines replaced, or the one they go into.
    const size_t firstBlock = first == this->count() ? blocks_.size() - 1 : blockOf(first);
    const size_t lastBlock = count == 0 ? firstBlock : blockOf(first + count - 1);
    std::vector<std::string_view> lines;
    for (size_t i = blockStart_[firstBlock]; i < first; ++i) lines.push_back(line(i));
    for (const std::string& text : with) lines.push_back(text);
    for (size_t i = first + count; i < blockStart_[lastBlock + 1]; ++i) lines.push_back(line(i));
    rebuildBlocks(firstBlock, lastBlock + 1, lines);
}

void LineStore::overwriteHead(LineStore&& head) {
    const size_t n = head.count();
    if (n > count()) throw std::out_of_range("LineStore::overwriteHead");
    if (n == 0) return;
    std::vector<Block> result = std::move(head.blocks_);
    if (n < count()) {
        const size_t block = blockOf(n);
        Block rest;
        if (blocks_[block].blankRun()) {
            rest.blanks = blockStart_[block + 1] - n;
        } else {
            for (size_t i = n; i < blockStart_[block + 1]; ++i) rest.pushBack(line(i));
            rest.fit();
        }
        result.push_back(std::move(rest));
        result.insert(result.end(), std::make_move_iterator(blocks_.begin() + static_cast<std::ptrdiff_t>(block + 1)),
                      std::make_move_iterator(blocks_.end()));
    }
    blocks_ = std::move(result);
    blockStart_.assign(1, 0);
    reindexFrom(0);
    // Its blocks are gone but its index still gives the old count, so it is reset to an empty
    // store.
    head = LineStore();
}

void LineStore::updateCharacterIndex() const {
    if (!characterIndexStale_) return;
    blockCharacterStart_.resize(blocks_.size() + 1);
    blockCharacterStart_[0] = 0;
    for (size_t b = 0; b < blocks_.size(); ++b)
        blockCharacterStart_[b + 1] = blockCharacterStart_[b] + blocks_[b].characters + blocks_[b].count();
    characterIndexStale_ = false;
}

size_t LineStore::characterCount() const {
    updateCharacterIndex();
    // The index counts a break after every line, the last one included, so one is taken off.
    return count() == 0 ? 0 : blockCharacterStart_.back() - 1;  // no break after the last line
}

size_t LineStore::characterOffsetOfLine(size_t index) const {
    if (index >= count()) return characterCount();
    updateCharacterIndex();
    const size_t block = blockOf(index);
    size_t offset = blockCharacterStart_[block];
    // Each empty line of a run is its line break alone.
    if (blocks_[block].blankRun()) return offset + (index - blockStart_[block]);
    for (size_t i = blockStart_[block]; i < index; ++i) offset += utf16Length(line(i)) + 1;
    return offset;
}

size_t LineStore::lineAtCharacterOffset(size_t offset) const {
    if (count() == 0) return 0;
    updateCharacterIndex();
    const size_t block = static_cast<size_t>(std::upper_bound(blockCharacterStart_.begin(),
                                                              blockCharacterStart_.end() - 1, offset) -
                                             blockCharacterStart_.begin()) -
                         1;
    size_t start = blockCharacterStart_[block];
    if (blocks_[block].blankRun()) return std::min(blockStart_[block] + (offset - start), count() - 1);
    for (size_t i = blockStart_[block]; i + 1 < count(); ++i) {
        const size_t next = start + utf16Length(line(i)) + 1;
        if (offset < next) return i;
        start = next;
    }
    return count() - 1;
}
