/*
 * Checks buildTable against literalBuildTable by giving both the same generated score files and
 * comparing failure message, rows and list lines. One test starts its rounds from the same old
 * rows and lines; another lets the state carry over from round to round, as repeated commands
 * would. A third pins the literal build itself to a hand-written table, so the reference is
 * checked on its own. The generator runs on fixed seeds, but standard libraries may turn the same
 * seed into different files.
 */
#include "base/high_scores.h"
#include "game/list_box.h"

#include "base/failure.h"
#include "tests/base/literal_table_build.h"
#include "tests/base/scores_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Files built from the kinds of lines that make the readers and the ordering
// differ when they go wrong: short names, hexadecimal and extreme scores, many
// equal scores, blank lines, stray CRs, missing line ends, 0x1A marks, and now
// and then a damaged token.
class ScoreFileMaker {
public:
    explicit ScoreFileMaker(uint32_t seed) : random_(seed) {}

    std::string file(int maxLines) {
        std::string bytes;
        const int lines = pick(0, maxLines);
        for (int i = 0; i < lines; ++i) bytes += line();
        // Dropping the last byte turns a final CR LF into a lone CR, and a final LF into a last
        // line without a line end.
        if (chance(15) && !bytes.empty()) bytes.pop_back();
        if (chance(10)) bytes.insert(static_cast<size_t>(pick(0, static_cast<int>(bytes.size()))), "\x1A");
        return bytes;
    }

private:
    // Both ends are included, so an array of nine is indexed with pick(0, 8).
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    std::string name() {
        static const std::string letters = "AbZ q9\xC4\xFF-";
        std::string text;
        // Most names have two to five bytes; the rest range from zero to six, so empty names and
        // names longer than five bytes turn up too.
        for (int n = chance(85) ? pick(2, 5) : pick(0, 6); n > 0; --n) text += letters[static_cast<size_t>(pick(0, 9))];
        return text;
    }

    std::string score() {
        static const int32_t usual[] = {0, 1, 7, 16, 40, 120, -5, INT32_MAX, INT32_MIN};
        // The cast turns the upper half of the 32-bit draws into negative scores.
        const int32_t value = chance(60) ? usual[pick(0, 8)] : static_cast<int32_t>(random_());
        std::string sign = value < 0 ? "-" : chance(10) ? "+" : "";
        // Subtracting as unsigned avoids overflow for INT32_MIN, whose magnitude 2147483648 does
        // not fit an int32_t.
        const uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        // Of 50 draws one gives a damaged score, five a hexadecimal prefix, two leading zeros and
        // 42 plain decimal. In files of up to 40 lines this makes both failing and good files
        // common, which the counts at the end of the first test rely on.
        switch (pick(0, 49)) {
            case 0:
                return chance(30) ? "12x" : "2147483648";
            case 1:
            case 2:
            case 3:
            case 4:
            case 5: {
                static const char* prefixes[] = {"$", "x", "X", "0x", "0X"};
                char digits[16];
                std::snprintf(digits, sizeof digits, chance(50) ? "%x" : "%X", magnitude);
                return sign + prefixes[pick(0, 4)] + digits;
            }
            case 6:
            case 7:
                return sign + std::string(static_cast<size_t>(pick(1, 3)), '0') + std::to_string(magnitude);
            default:
                return sign + std::to_string(magnitude);
        }
    }

    std::string lineEnd() {
        const int kind = pick(0, 19);
        // Of 20 draws 14 give CR LF, four a lone LF, one a lone CR and one a doubled CR before the
        // LF.
        return kind < 14 ? "\r\n" : kind < 18 ? "\n" : kind < 19 ? "\r" : "\r\r\n";
    }

    std::string line() {
        switch (pick(0, 39)) {
            case 0:
                return lineEnd();
            case 1:
                return "   " + score() + lineEnd();
            case 2:
            case 3:
                return name() + "\r" + "   " + score() + lineEnd();
            case 4:
            case 5:
                return name() + " " + score() + " trailing" + lineEnd();
            default:
                return name() + "   " + score() + lineEnd();
        }
    }

    std::mt19937 random_;
};

struct Outcome {
    std::string failure;
    Trekordmatrix rekords;
    std::vector<std::string> lines;
};

Outcome run(const std::function<void(const std::string&, Trekordmatrix&, ListBoxLines&)>& build, const std::string& path,
            const Trekordmatrix& rowsBefore, const std::vector<std::string>& linesBefore) {
    // The outcome starts with its own copy of the old rows, so neither build sees what the other
    // left.
    Outcome outcome{"", rowsBefore, {}};
    ListBoxLines memo;
    memo.replaceFromPlayer(0, memo.count(), linesBefore);
    // A std::logic_error from the literal build is not a Failure, so it gets through here and
    // fails the test.
    outcome.failure = failureOf([&] { build(path, outcome.rekords, memo); });
    outcome.lines = memo.lines();
    return outcome;
}

TEST(FastTableBuild, MatchesTheLiteralPassesOnRandomFiles) {
    TempDir dir;
    const std::string path = dir.file("save.txt");
    ScoreFileMaker maker(20240611);
    const Trekordmatrix rowsBefore{{"old0", "5"}, {"old1", ""}, {"old2", "9"}};
    const std::vector<std::string> linesBefore{"earlier", "", "lines"};
    int failures = 0;
    for (int round = 0; round < 600; ++round) {
        // Rounds 0, 50, 100 and so on up to 550 allow 300 lines: twelve long files among the 600.
        const std::string bytes = maker.file(round % 50 == 0 ? 300 : 40);
        writeBytes(path, bytes);
        const Outcome fast = run(buildTable, path, rowsBefore, linesBefore);
        const Outcome literal = run(literalBuildTable, path, rowsBefore, linesBefore);
        ASSERT_EQ(fast.failure, literal.failure) << "round " << round;
        ASSERT_EQ(fast.rekords, literal.rekords) << "round " << round;
        ASSERT_EQ(fast.lines, literal.lines) << "round " << round;
        failures += !fast.failure.empty();
    }
    // Both outcomes must be exercised for the comparison to mean anything.
    EXPECT_GT(failures, 60);
    // Together the bounds accept 61 to 399 failing rounds. Changing the seed or the generator's
    // odds can move the count out of that range.
    EXPECT_LT(failures, 400);
}

TEST(FastTableBuild, MatchesTheLiteralPassesWhenCommandsRepeat) {
    TempDir dir;
    const std::string path = dir.file("save.txt");
    ScoreFileMaker maker(7);
    // Declared outside the loop, so a round starts from what the previous one left, including rows
    // partly filled by a failed build.
    Trekordmatrix fastRows, literalRows;
    ListBoxLines fastMemo, literalMemo;
    for (int round = 0; round < 80; ++round) {
        writeBytes(path, maker.file(25));
        const std::string fastFailure = failureOf([&] { buildTable(path, fastRows, fastMemo); });
        const std::string literalFailure = failureOf([&] { literalBuildTable(path, literalRows, literalMemo); });
        ASSERT_EQ(fastFailure, literalFailure) << "round " << round;
        ASSERT_EQ(fastRows, literalRows) << "round " << round;
        ASSERT_EQ(fastMemo.lines(), literalMemo.lines()) << "round " << round;
    }
}

TEST(LiteralTableBuild, IsTheBuildTheTableExampleDescribes) {
    TempDir dir;
    writeBytes(dir.file("save.txt"), "Bob   120\r\nPlaye   40\r\nAnn   120\r\n");
    Trekordmatrix rekords;
    ListBoxLines memo;
    literalBuildTable(dir.file("save.txt"), rekords, memo);
    // The scores 120, 40, 120 are sorted to 120, 120, 40. The first 120 takes Bob's row and
    // empties its score, so the second one finds Ann's.
    EXPECT_EQ(memo.lines(), (std::vector<std::string>{"Bob    -  120", "Ann    -  120", "Playe  -  40"}));
    EXPECT_EQ(rekords, (Trekordmatrix{{"Bob  ", ""}, {"Playe", ""}, {"Ann  ", ""}}));
}

}  // namespace
