#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_store.h"
#include "base/score_file.h"

// Where a table build puts its lines: the list box, as far as the table
// needs to know it.
class TableLines {
public:
    virtual ~TableLines() = default;

    // Appends `firstLines.count()` empty lines, then overwrites lines 0..n-1
    // with `firstLines`, as one change.
    virtual void appendBlanksAndOverwrite(LineStore firstLines) = 0;
};

// A text of a table row kept in place, at most kCapacity bytes: the longest
// score text, "-2147483648", and more than a name field. A table of millions
// of rows then costs no allocation per row.
class RowText {
public:
    static constexpr size_t kCapacity = 11;

    RowText() = default;
    RowText(std::string_view text);  // NOLINT: a row text stands for a string
    RowText(const char* text) : RowText(std::string_view(text)) {}
    RowText(const std::string& text) : RowText(std::string_view(text)) {}

    operator std::string_view() const { return {bytes_.data(), size_}; }
    void clear() { size_ = 0; }

    friend bool operator==(const RowText& a, std::string_view b) { return std::string_view(a) == b; }

private:
    std::array<char, kCapacity> bytes_{};
    uint8_t size_ = 0;
};

// One row of the high-score table: element 0 the name field as read from the
// score file (Latin-1 bytes, trailing spaces kept), element 1 the score text.
struct Trekorde {
    RowText& operator[](size_t index) { return texts.at(index); }
    const RowText& operator[](size_t index) const { return texts.at(index); }
    bool operator==(const Trekorde&) const = default;

    std::array<RowText, 2> texts;
};
using Trekordmatrix = std::vector<Trekorde>;

// What the high-score commands keep between clicks.
struct HighScores {
    // Sized to the file's line count by each table build; rows already there
    // keep their strings until overwritten. After a build that ran to its end
    // every score text is empty and the names remain.
    Trekordmatrix Rekords;

    // The name the next score is saved under: at most five Latin-1 bytes, as
    // playerNameFromEditText gives it. Not padded; appendScoreLine pads what
    // it writes.
    std::string PlayerName;
};

// The first five characters of the name field's UTF-8 text as Latin-1 bytes,
// with control characters left out and '?' for characters Latin-1 lacks.
std::string playerNameFromEditText(std::string_view editTextUtf8);

// Appends the line "name   score" CR LF to the existing score file at `path`.
// `playerName` is Latin-1; its first five bytes are used, control bytes
// (isControlByte) left out, and a name shorter than two bytes is padded with
// spaces to two, so that reading the line back cannot take digits of the score
// into the name. `links` and `onceOpen` are ScoreFile's. Throws InOutFailure;
// the file never keeps part of the line.
void appendScoreLine(const std::string& path, std::string_view playerName, int32_t score,
                     ScoreFile::Links links = ScoreFile::Links::follow, const std::function<void()>& onceOpen = {});

// Reads every record of the score file at `path` into `rekords` and shows them
// in `memo`, best score first and equal scores in file order, as lines
// "name  -  score" over lines 0..n-1 after appending n empty lines, n being
// the file's line count. Throws InOutFailure; a failure while reading leaves
// `memo` as it was and the rows read before the failing record filled.
void buildTable(const std::string& path, Trekordmatrix& rekords, TableLines& memo);

// The line, in UTF-8, that buildTable shows for a score appendScoreLine saved
// under `playerName`.
std::string tableLineOfSavedScore(std::string_view playerName, int32_t score);
