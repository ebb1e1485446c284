/*
 * Builds the score table by brute force: one pass over the file counts the lines, a second reads
 * that many records into the rows, and two nested loops then sort the list and attach the names.
 * The first n list lines must stay bare score texts until the exchange pass is done, because it
 * parses them as numbers; the name pass comes last because it turns them into display text.
 */
#include "tests/base/literal_table_build.h"

#include "base/latin1_text.h"
#include "base/number_syntax.h"
#include "base/score_file.h"

#include <stdexcept>
#include <utility>

namespace {

// The lines read here are number texts the build itself wrote; anything else
// is a fault of the build.
int32_t lineAsNumber(const ListBoxLines& memo, int index) {
    const auto value = parseNumber(memo.line(index));
    if (!value) throw std::logic_error("'" + memo.line(index) + "' is not a valid integer value");
    return *value;
}

int32_t countLines(ScoreFile& file, const std::string& path) {
    file.openForReading(path);
    int32_t count = 0;
    while (!file.endOfData()) {
        ++count;
        file.skipLine();
    }
    file.close();
    return count;
}

// Sorts the first n lines in descending order. With 120, 40 the step a=0, b=1 swaps them to 40,
// 120, and a=1, b=0 swaps them back to 120, 40.
void exchangePass(ListBoxLines& memo, int32_t n) {
    for (int32_t a = 0; a < n; ++a) {
        for (int32_t b = 0; b < n; ++b) {
            int32_t x = lineAsNumber(memo, a);
            int32_t y = lineAsNumber(memo, b);
            if (x > y) ExchangeInts(x, y);
            memo.replace(a, numberText(x));
            memo.replace(b, numberText(y));
        }
    }
}

// Emptying row[1] marks the row as used, so of two lines reading 120 the first takes the earlier
// row and the second the later one.
void namePass(Trekordmatrix& rekords, ListBoxLines& memo, int32_t n) {
    for (int32_t a = 0; a < n; ++a) {
        for (int32_t b = 0; b < n; ++b) {
            Trekorde& row = rekords[static_cast<size_t>(b)];
            if (memo.line(a) == row[1]) {
                memo.replace(a, latin1ToUtf8(row[0]) + "  -  " + std::string(row[1]));
                row[1].clear();
            }
        }
    }
}

}  // namespace

void ExchangeInts(int32_t& a, int32_t& b) { std::swap(a, b); }

void literalBuildTable(const std::string& path, Trekordmatrix& rekords, ListBoxLines& memo) {
    ScoreFile file;
    const int32_t n = countLines(file, path);
    file.openForReading(path);

    // Resized after the count, so a failure to open the file leaves the old rows alone.
    rekords.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const ScoreRecord record = file.readRecord();
        rekords[static_cast<size_t>(i)][0] = record.nameField;
        rekords[static_cast<size_t>(i)][1] = numberText(record.score);
    }
    // The list is touched once all records are read, so a damaged record leaves it unchanged.
    for (int32_t i = 0; i < n; ++i) memo.append("");
    for (int32_t i = 0; i < n; ++i) memo.replace(i, std::string(rekords[static_cast<size_t>(i)][1]));
    file.close();

    exchangePass(memo, n);
    namePass(rekords, memo, n);
}
