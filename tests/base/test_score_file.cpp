/*
 * Checks how ScoreFile splits the bytes of a score file into records and how appendScoreLine adds
 * a line to one. Reading tests write raw bytes and compare what readBack collects; appending tests
 * compare the whole file, so damage to older lines shows too. The last two tests feed appended
 * files back through the reader. The tables pin one format: a name field of up to five bytes, the
 * score, a line end, with byte 0x1A ending the data wherever the reader meets it.
 */
#include "base/score_file.h"

#include "base/failure.h"
#include "base/high_scores.h"
#include "tests/base/scores_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

// GoogleTest looks PrintTo up through the namespace of the argument's type, so this stands outside
// the unnamed namespace below. The quotes make the blanks of a name field visible in a failure.
void PrintTo(const ScoreRecord& record, std::ostream* out) {
    *out << "{\"" << record.nameField << "\", " << record.score << "}";
}

namespace {

using namespace std::string_literals;

// A hex escape takes in every hex digit that follows it, so "\x1A" and "Ann" in one literal would
// read the A as a third digit. Joining strings at run time keeps the mark one byte.
const std::string kMark = "\x1A";

struct Read {
    int lineCount = 0;
    std::vector<ScoreRecord> records;
    std::string failure;
};

// Counts the lines, then reads as many records, as the table build does.
Read readBack(const std::string& bytes) {
    TempDir dir;
    const std::string path = dir.file("save.txt");
    writeBytes(path, bytes);
    Read read;
    // The callback fills `read` as it goes, so the line count and the records read before a
    // failure are kept and can be checked along with the failure text.
    read.failure = failureOf([&] {
        ScoreFile file;
        file.openForReading(path);
        while (!file.endOfData()) {
            ++read.lineCount;
            file.skipLine();
        }
        // Counting leaves the file at the end of its data, where readRecord gives only empty
        // records.
        file.restartReading();
        // Runs by the line count because a record can use up two lines: in "A   5\r\n   7\r\n" the
        // first record takes its score 7 from the second line, and the second record is empty with
        // score 0.
        for (int i = 0; i < read.lineCount; ++i) read.records.push_back(file.readRecord());
        file.close();
    });
    return read;
}

struct ReadCase {
    const char* what;
    std::string bytes;
    int lineCount;
    std::vector<ScoreRecord> records;
    std::string failure = "";
};

// The rows of a table share these three checks, so only c.what tells which row failed.
void expectReadsAsGiven(const ReadCase& c) {
    const Read read = readBack(c.bytes);
    EXPECT_EQ(read.lineCount, c.lineCount) << c.what;
    EXPECT_EQ(read.records, c.records) << c.what;
    EXPECT_EQ(read.failure, c.failure) << c.what;
}

// The name field is the first five bytes, blanks included: "Bob   120" gives "Bob" with two of its
// three blanks, and the third is skipped before the score.
TEST(ReadingScoreFile, GivesBackWrittenLines) {
    for (const ReadCase& c : std::vector<ReadCase>{{"empty file", "", 0, {}},
                                                   {"Bob 120", "Bob   120\r\n", 1, {{"Bob  ", 120}}},
                                                   {"Playe 40", "Playe   40\r\n", 1, {{"Playe", 40}}},
                                                   {"several lines",
                                                    "Bob   120\r\nPlaye   40\r\nAnn   120\r\n",
                                                    3,
                                                    {{"Bob  ", 120}, {"Playe", 40}, {"Ann  ", 120}}},
                                                   {"negative and extreme scores",
                                                    "Al   -5\r\nBo   2147483647\r\nCy   -2147483648\r\n",
                                                    3,
                                                    {{"Al   ", -5}, {"Bo   ", INT32_MAX}, {"Cy   ", INT32_MIN}}},
                                                   {"Latin-1 name bytes", "\xC4ke   7\r\n", 1, {{"\xC4ke  ", 7}}}})
        expectReadsAsGiven(c);
}

// The field takes its five bytes whatever they are, stopping early only at a line end: "A   120"
// splits into "A   1" and 20. If the name uses up the line, the search for the score goes on into
// the next one, where "Bob" is an invalid number and 7 is accepted. At the end of the data the
// score is 0.
TEST(ReadingScoreFile, LetShortNamesFromOlderFilesTakeScoreDigits) {
    for (const ReadCase& c : std::vector<ReadCase>{
             {"one character takes a digit", "A   120\r\n", 1, {{"A   1", 20}}},
             {"empty name takes two digits", "   120\r\n", 1, {{"   12", 0}}},
             {"whole line taken, last line", "   5\r\n", 1, {{"   5", 0}}},
             {"whole line taken, next line is a name", "   5\r\nBob   120\r\n", 2, {}, "Invalid numeric input"},
             {"whole line taken, next line starts with a number", "A   5\r\n   7\r\n", 2, {{"A   5", 7}, {"", 0}}}})
        expectReadsAsGiven(c);
}

// A CR alone ends the score token but not the line, so "Bob   120\rAnn   7\r\n" is one line and
// the part after 120 is skipped. Bytes after the last LF count as a line, even a single CR. An
// empty line gives an empty name and looks for its score in the lines after it.
TEST(ReadingScoreFile, EndsLinesAtLfAndCrLfOnly) {
    for (const ReadCase& c : std::vector<ReadCase>{
             {"no line end after the last line", "Bob   120\r\nAnn   7", 2, {{"Bob  ", 120}, {"Ann  ", 7}}},
             {"LF alone ends lines", "Bob   120\nAnn   7\n", 2, {{"Bob  ", 120}, {"Ann  ", 7}}},
             {"lone CR ends no line", "Bob   120\rAnn   7\r\n", 1, {{"Bob  ", 120}}},
             {"lone CR in a name is dropped", "Bo\rb   120\r\n", 1, {{"Bob  ", 120}}},
             {"CR as last byte", "Bob   120\r", 1, {{"Bob  ", 120}}},
             {"lone CR after a line is a line", "Bob   120\r\n\r", 2, {{"Bob  ", 120}, {"", 0}}},
             {"empty line in the middle before a name",
              "Bob   120\r\n\r\nAnn   7\r\n",
              3,
              {{"Bob  ", 120}},
              "Invalid numeric input"},
             {"empty line in the middle before a number",
              "Bob   120\r\n\r\n   7\r\n",
              3,
              {{"Bob  ", 120}, {"", 7}, {"", 0}}},
             {"empty line at the end", "Bob   120\r\n\r\n", 2, {{"Bob  ", 120}, {"", 0}}},
             {"only empty lines", "\n\r\n\n", 3, {{"", 0}, {"", 0}, {"", 0}}},
             {"missing line end joins the next save", "Bob   120Playe   40\r\n", 1, {}, "Invalid numeric input"}})
        expectReadsAsGiven(c);
}

// A token holds at most 32 bytes. 29 zeros and "120" just fit and read as 120; after 32 zeros the
// token is full, reads as 0, and "120" is skipped with the line. Decimal numbers stop at
// 2147483647, but hexadecimal ones may fill all 32 bits, so $FFFFFFFF is -1 while $100000000
// fails.
TEST(ReadingScoreFile, ReadsScoreTokensByTheNumberSyntax) {
    for (const ReadCase& c : std::vector<ReadCase>{
             {"hexadecimal",
              "Bob   $10\r\nAnn   0x7FFFFFFF\r\nCy   -X1\r\n",
              3,
              {{"Bob  ", 16}, {"Ann  ", INT32_MAX}, {"Cy   ", -1}}},
             {"hexadecimal two's complement", "Bob   $FFFFFFFF\r\n", 1, {{"Bob  ", -1}}},
             {"above the range", "Bob   120\r\nAnn   2147483648\r\n", 2, {{"Bob  ", 120}}, "Invalid numeric input"},
             {"hexadecimal above the range", "Bob   $100000000\r\n", 1, {}, "Invalid numeric input"},
             {"sign and leading zeros", "Bob   +007\r\nAnn   -0\r\n", 2, {{"Bob  ", 7}, {"Ann  ", 0}}},
             {"token ends at a tab, rest of line skipped",
              "Bob   12\t3 x\r\nAnn   7\r\n",
              2,
              {{"Bob  ", 12}, {"Ann  ", 7}}},
             {"token of exactly 32 bytes", "Bob   "s + std::string(29, '0') + "120\r\n", 1, {{"Bob  ", 120}}},
             {"token cut at 32 bytes",
              "Bob   "s + std::string(32, '0') + "120\r\nAnn   7\r\n",
              2,
              {{"Bob  ", 0}, {"Ann  ", 7}}},
             {"letters after digits", "Bob   120abc\r\n", 1, {}, "Invalid numeric input"},
             {"Latin-1 byte in the token", "Bob   12\xB2\r\n", 1, {}, "Invalid numeric input"}})
        expectReadsAsGiven(c);
}

// The mark also cuts a field in the middle: "Bob   12", the mark and "0" give 12, not 120. A name
// cut short gets score 0 without a failure. In the last row the search for a score stops at the
// mark, so the 7 behind it is not used.
TEST(ReadingScoreFile, StopsAtTheEndOfDataMark) {
    for (const ReadCase& c :
         std::vector<ReadCase>{{"mark between lines", "Bob   120\r\n" + kMark + "Ann   7\r\n", 1, {{"Bob  ", 120}}},
                               {"mark as only byte", "\x1A", 0, {}},
                               {"mark inside the score", "Bob   12" + kMark + "0\r\n", 1, {{"Bob  ", 12}}},
                               {"mark inside the name", "Bo" + kMark + "b   1\r\n", 1, {{"Bo", 0}}},
                               {"mark after a lone CR in the name", "Bo\r\x1A", 1, {{"Bo", 0}}},
                               {"mark where the score would start", "   5\r\n\x1A   7\r\n", 1, {{"   5", 0}}}})
        expectReadsAsGiven(c);
}

TEST(ReadingScoreFile, LargeFileReadsAcrossBlockBoundaries) {
    std::string bytes;
    std::vector<ScoreRecord> expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "N" + std::to_string(i % 1000);
        // The shortest name has two characters, so with three blanks it fills the name field and
        // no score digit is taken. Mixed line ends and scores from -5000 to 134993 vary the line
        // lengths, which shifts where each line starts.
        bytes += name + "   " + std::to_string(i * 7 - 5000) + (i % 3 ? "\r\n" : "\n");
        expected.push_back({(name + "    ").substr(0, 5), i * 7 - 5000});
    }
    const Read read = readBack(bytes);
    EXPECT_EQ(read.failure, "");
    EXPECT_EQ(read.lineCount, 20000);
    EXPECT_EQ(read.records, expected);
}

// Had endOfData used up the "A", its second call would already see the mark. Had the second
// skipLine stepped over the mark, "B" would come into reach. Reading a record there gives an empty
// one, not a failure.
TEST(ReadingScoreFile, EndOfDataConsumesNothingAndStaysAtTheMark) {
    TempDir dir;
    writeBytes(dir.file("save.txt"), "A" + kMark + "B");
    ScoreFile file;
    file.openForReading(dir.file("save.txt"));
    EXPECT_FALSE(file.endOfData());
    EXPECT_FALSE(file.endOfData());
    file.skipLine();
    EXPECT_TRUE(file.endOfData());
    file.skipLine();
    EXPECT_TRUE(file.endOfData());
    EXPECT_EQ(file.readRecord(), (ScoreRecord{"", 0}));
    EXPECT_TRUE(file.endOfData());
}

// Lines are counted in one pass and read in another, so both passes must see the same bytes or the
// count would not fit. Added lines show only after closing and opening again.
TEST(ReadingScoreFile, StaysAtEndOfDataWhenTheFileGrowsAfterItsLastByte) {
    TempDir dir;
    const std::string path = dir.file("save.txt");
    writeBytes(path, "Bob   120\r\n");
    ScoreFile file;
    file.openForReading(path);
    file.skipLine();
    ASSERT_TRUE(file.endOfData());
    {
        // The end of this block closes the stream, which puts the new line into the file before
        // the next check.
        std::ofstream grow(path, std::ios::binary | std::ios::app);
        grow << "Ann   7\r\n";
    }
    EXPECT_TRUE(file.endOfData());
    file.restartReading();
    file.skipLine();
    EXPECT_TRUE(file.endOfData()) << "going back to the start reads the bytes that were counted";
    file.close();
    file.openForReading(path);
    file.skipLine();
    EXPECT_FALSE(file.endOfData()) << "opening again reads the file as it is now";
}

TEST(ReadingScoreFile, OpeningAgainStartsAtTheFirstByte) {
    TempDir dir;
    const std::string path = dir.file("save.txt");
    writeBytes(path, "Bob   120\r\nAnn   7\r\n");
    ScoreFile file;
    file.openForReading(path);
    EXPECT_EQ(file.readRecord(), (ScoreRecord{"Bob  ", 120}));
    file.close();
    file.openForReading(path);
    EXPECT_EQ(file.readRecord(), (ScoreRecord{"Bob  ", 120}));
    EXPECT_EQ(file.readRecord(), (ScoreRecord{"Ann  ", 7}));
}

struct AppendCase {
    const char* what;
    std::string before;
    std::string name;
    int32_t score;
    std::string after;
};

void expectAppendGives(const AppendCase& c) {
    TempDir dir;
    const std::string path = dir.file("save.txt");
    writeBytes(path, c.before);
    appendScoreLine(path, c.name, c.score);
    EXPECT_EQ(readBytes(path), c.after) << c.what;
}

// A line is the name cut to five bytes, three blanks, the score and CR LF; for "Bob" and 120 that
// is 3 + 3 + 3 + 2 = 11 bytes. Older lines keep the line ends they have.
TEST(AppendingScoreLine, WritesTheLineAfterWhatTheFileHolds) {
    for (const AppendCase& c :
         std::vector<AppendCase>{{"Bob 120 is eleven bytes", "", "Bob", 120, "Bob   120\r\n"},
                                 {"after a full line", "Bob   120\r\n", "Playe", 40, "Bob   120\r\nPlaye   40\r\n"},
                                 {"after an LF line", "Bob   120\n", "Playe", 40, "Bob   120\nPlaye   40\r\n"},
                                 {"negative score", "", "Ann", -5, "Ann   -5\r\n"},
                                 {"lowest score", "", "Ann", INT32_MIN, "Ann   -2147483648\r\n"},
                                 {"spaces in the name kept", "", "A b", 1, "A b   1\r\n"},
                                 {"Latin-1 name written as bytes", "", "\xC4ke", 9, "\xC4ke   9\r\n"},
                                 {"only five bytes of a longer name", "", "Abcdefg", 3, "Abcde   3\r\n"}})
        expectAppendGives(c);
}

// Two name bytes and three blanks just fill the reader's five-byte field, hence the padding to
// two: "A" with 120 reads back as 120, not as 20. Control bytes go before the padding, so
// "B\r\n\x1A\x7F" is padded as "B". A last line without LF is closed first, or the new line would
// join it.
TEST(AppendingScoreLine, KeepsEveryLineReadable) {
    for (const AppendCase& c : std::vector<AppendCase>{
             {"line end added after a last line without one", "Bob   120", "Playe", 40, "Bob   120\r\nPlaye   40\r\n"},
             {"line end added after a lone CR", "Bob   120\r", "Playe", 40, "Bob   120\r\r\nPlaye   40\r\n"},
             {"one-character name padded to two", "", "A", 120, "A    120\r\n"},
             {"empty name padded to two", "", "", 120, "     120\r\n"},
             {"C0 control bytes in the name left out", "", "B\r\n\x1A\x7F", 1, "B    1\r\n"},
             {"C1 control bytes in the name left out", "", "\x9B" "2J\x85\x9F", 1, "2J   1\r\n"},
             {"the Latin-1 bytes around the C1 controls kept", "", "\x7E\xA0\xFF", 1, "\x7E\xA0\xFF   1\r\n"}})
        expectAppendGives(c);
}

// A mark with 127 bytes behind it is the 128th byte from the end and is still found; with 128
// behind it, it stays and the new line lands after it. The line end is checked after the cut, so a
// "Bob   120" left bare gets its CR LF.
TEST(AppendingScoreLine, CutsAMarkInTheLast128Bytes) {
    for (const AppendCase& c : std::vector<AppendCase>{
             {"mark at the end removed", "Bob   120\r\n\x1A", "Ann", 7, "Bob   120\r\nAnn   7\r\n"},
             {"mark and what follows removed", "Bob   120\r\n\x1Ajunk\r\n", "Ann", 7, "Bob   120\r\nAnn   7\r\n"},
             {"cut at the first of two marks", "Bob   120\r\n" + kMark + "a" + kMark + "b", "Ann", 7,
              "Bob   120\r\nAnn   7\r\n"},
             {"mark as only byte", "\x1A", "Ann", 7, "Ann   7\r\n"},
             {"what is left gets its line end", "Bob   120\x1A", "Ann", 7, "Bob   120\r\nAnn   7\r\n"},
             {"mark exactly 128 bytes from the end removed", "Bob   120\r\n\x1A"s + std::string(127, 'x'), "Ann", 7,
              "Bob   120\r\nAnn   7\r\n"},
             {"mark 129 bytes from the end stays", "Bob   120\r\n\x1A"s + std::string(128, 'x'), "Ann", 7,
              "Bob   120\r\n\x1A"s + std::string(128, 'x') + "\r\nAnn   7\r\n"}})
        expectAppendGives(c);
}

// `nameField` is the name without control bytes, cut or padded to five bytes, so an empty name, a
// blank and a CR all come back as five blanks.
struct RoundTripCase {
    std::string name;
    int32_t score;
    std::string nameField;
};

TEST(AppendingScoreLine, EverySavedLineReadsBackAsItsNameAndScore) {
    const RoundTripCase cases[] = {{"", 120, "     "},
                                   {"A", 120, "A    "},
                                   {"A", 5, "A    "},
                                   {"Bo", 12, "Bo   "},
                                   {"Bob", 120, "Bob  "},
                                   {"Playe", 40, "Playe"},
                                   {"Ab cd", -7, "Ab cd"},
                                   {" ", 99, "     "},
                                   {"\r", 10, "     "},
                                   {"a\nb", 3, "ab   "},
                                   {"\x9B" "31m", 4, "31m  "},
                                   {"\xFF", INT32_MIN, "\xFF    "},
                                   {"Zed", INT32_MAX, "Zed  "}};
    TempDir dir;
    const std::string path = dir.file("save.txt");
    writeBytes(path, "");
    // All rows share one file, so a line that took bytes from its neighbour would upset the
    // records after it.
    for (const RoundTripCase& c : cases) appendScoreLine(path, c.name, c.score);

    std::vector<ScoreRecord> expected;
    for (const RoundTripCase& c : cases) expected.push_back({c.nameField, c.score});
    const Read read = readBack(readBytes(path));
    EXPECT_EQ(read.failure, "");
    EXPECT_EQ(read.lineCount, static_cast<int>(std::size(cases)));
    EXPECT_EQ(read.records, expected);
}

// The mark is 201 bytes from the end, beyond the 128 that are searched. Ann's line is written
// behind it, and the reader stops before reaching it.
TEST(AppendingScoreLine, LineAfterAMarkFurtherBackStaysUnread) {
    TempDir dir;
    const std::string path = dir.file("save.txt");
    writeBytes(path, "Bob   120\r\n\x1A"s + std::string(200, 'x'));
    appendScoreLine(path, "Ann", 7);
    EXPECT_EQ(readBack(readBytes(path)).records, (std::vector<ScoreRecord>{{"Bob  ", 120}}));
}

}  // namespace
