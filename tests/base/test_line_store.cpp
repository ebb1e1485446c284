/*
 * Checks a store of text lines that also answers for the lines joined into one text, with offsets
 * counted in UTF-16 code units and one unit for each line break. A random run applies the same
 * changes to the store and to a plain vector, then compares lines and offsets in both directions.
 * Separate tests cover refused ranges and the memory a large table takes.
 */
#include "base/line_store.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines contents(const LineStore& store) {
    Lines lines;
    for (size_t i = 0; i < store.count(); ++i) lines.emplace_back(store.line(i));
    return lines;
}

// The offsets of the joined text, counted the slow way.
void expectOffsetsOf(const LineStore& store, const Lines& lines) {
    size_t offset = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(store.characterOffsetOfLine(i), offset) << "line " << i;
        ASSERT_EQ(store.lineAtCharacterOffset(offset), i) << "offset " << offset;
        const size_t length = utf16Length(lines[i]);
        ASSERT_EQ(store.lineAtCharacterOffset(offset + length), i) << "the line break belongs to its line";
        // The one added is the line break. For the lines "Bob" and "" the starts are 0 and 4, and
        // the loop ends with 5; the last line has no break after it, so the whole text counts 4.
        offset += length + 1;
    }
    EXPECT_EQ(store.characterCount(), lines.empty() ? 0 : offset - 1);
}

std::string randomLine(std::mt19937& random) {
    // The pieces mix an empty line with one-, two- and four-byte characters, so that byte lengths
    // and UTF-16 lengths differ between lines.
    static const char* pieces[] = {"", "Bob    -  120", "\xC3\x84ke", "\xF0\x9F\x8E\xBF ski", "x", "a long line of text"};
    return pieces[random() % 6];
}

}  // namespace

TEST(LineStore, countsUtf16CodeUnits) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("Bob"), 3u);
    EXPECT_EQ(utf16Length("\xC3\x84ke"), 3u) << "Ä is one";
    EXPECT_EQ(utf16Length("\xE2\x82\xAC"), 1u) << "€ is one";
    EXPECT_EQ(utf16Length("\xF0\x9F\x8E\xBF"), 2u) << "a skier is a surrogate pair";
}

// Every operation, over many blocks, against a plain vector of lines.
TEST(LineStore, keepsTheLinesAPlainListWouldKeep) {
    // The fixed seed gives the same steps on each run, so a failing step number can be reproduced.
    std::mt19937 random(28);
    LineStore store;
    Lines model;
    for (int step = 0; step < 400; ++step) {
        switch (random() % 5) {
        case 0: {
            const std::string line = randomLine(random);
            store.pushBack(line);
            model.push_back(line);
            break;
        }
        case 1: {
            const size_t blanks = random() % 1500;
            store.pushBlanks(blanks);
            // Growing the vector adds empty strings, which is what blank lines must read back as.
            model.resize(model.size() + blanks);
            break;
        }
        case 2: {
            // The first line may equal the size, which makes the replacement an append; the count
            // is then taken modulo 1 and is 0. Otherwise the count stays within the lines that
            // remain and below 700.
            const size_t first = random() % (model.size() + 1);
            const size_t count = random() % (model.size() - first + 1) % 700;
            Lines with(random() % 4);
            for (std::string& line : with) line = randomLine(random);
            store.replace(first, count, with);
            model.erase(model.begin() + static_cast<long>(first), model.begin() + static_cast<long>(first + count));
            model.insert(model.begin() + static_cast<long>(first), with.begin(), with.end());
            break;
        }
        case 3: {
            LineStore head;
            // The head may be as long as the model but no longer, since a longer one is refused
            // with an exception.
            const size_t n = model.empty() ? 0 : random() % (model.size() + 1);
            for (size_t i = 0; i < n; ++i) {
                model[i] = "head " + std::to_string(i);
                head.pushBack(model[i]);
            }
            store.overwriteHead(std::move(head));
            // Reading the moved-from head is deliberate: the store has to leave it empty, not
            // merely valid.
            EXPECT_EQ(head.count(), 0u) << "the head's lines were taken";
            break;
        }
        case 4:
            if (!model.empty()) {
                const size_t at = random() % model.size();
                ASSERT_EQ(store.line(at), model[at]) << "step " << step;
            }
            break;
        }
        ASSERT_EQ(store.count(), model.size()) << "step " << step;
    }
    EXPECT_EQ(contents(store), model);
    expectOffsetsOf(store, model);
}

TEST(LineStore, refusesPlacesOutsideItsLines) {
    LineStore store;
    store.pushBlanks(3);
    // With three lines, place 3 is still the end but 4 lies beyond it. The next call starts
    // inside, yet its two lines would reach to 4.
    EXPECT_THROW(store.replace(4, 0, {}), std::out_of_range);
    EXPECT_THROW(store.replace(2, 2, {}), std::out_of_range);
    LineStore longer;
    longer.pushBlanks(4);
    EXPECT_THROW(store.overwriteHead(std::move(longer)), std::out_of_range);
    // The refused calls must leave the store as it was.
    EXPECT_EQ(store.count(), 3u);
}

// A table of millions of lines costs little more than its text: here 16
// bytes a line and an empty line below each, against the 48 or more a list
// of strings would take.
TEST(LineStore, aLineCostsItsBytesAndFewMore) {
    // This reads the bytes the allocator has handed out, so the difference taken after filling is
    // what the store holds, spare capacity included.
    const size_t before = mallinfo2().uordblks;
    LineStore store;
    const std::string line = "Maxim  -  300000";
    constexpr size_t kLines = 200000;
    for (size_t i = 0; i < kLines; ++i) store.pushBack(line);
    store.pushBlanks(kLines);
    const size_t used = mallinfo2().uordblks - before;
    // A sanitizer's allocator keeps no such count.
    if (used > 0) {
        // The bound is 16 bytes of text plus 12 for each pair of a text line and a blank one,
        // 5,600,000 bytes in total.
        EXPECT_LT(used, kLines * (line.size() + 4 + 4 + 4)) << used << " bytes";
    }
    EXPECT_EQ(store.count(), 2 * kLines);
    EXPECT_EQ(store.characterCount(), kLines * line.size() + 2 * kLines - 1);
    EXPECT_EQ(store.lineAtCharacterOffset(store.characterCount()), 2 * kLines - 1);
    // Each text line takes 17 units with its break, so the blanks start at 3,400,000. A blank line
    // is just its break, so five lines further on is also five units further on.
    const size_t blanksStart = kLines * (line.size() + 1);
    EXPECT_EQ(store.characterOffsetOfLine(kLines + 5), blanksStart + 5);
    EXPECT_EQ(store.lineAtCharacterOffset(blanksStart + 5), kLines + 5);
}
