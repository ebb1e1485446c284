#include "base/high_scores.h"

#include "base/failure.h"
#include "base/latin1_text.h"
#include "base/number_syntax.h"
#include "base/score_file.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

constexpr size_t kMaxPlayerName = 5;

// The reader always takes a five-byte name field; the three separator spaces
// fill it only when the name has at least two bytes.
constexpr size_t kMinNameToWrite = 2;

std::string nameToWrite(std::string_view playerName) {
    std::string name;
    for (char c : playerName.substr(0, kMaxPlayerName))
        if (!isControlByte(c)) name += c;
    if (name.size() < kMinNameToWrite) name.resize(kMinNameToWrite, ' ');
    return name;
}

size_t countLines(ScoreFile& file) {
    size_t count = 0;
    while (!file.endOfData()) {
        ++count;
        file.skipLine();
    }
    return count;
}

// A row as the ordering needs it, in a few bytes: the table's lines are made
// from these in score order, one after another.
struct RankedRow {
    int32_t score;
    uint32_t row;
    RowText name;
};

std::vector<RankedRow> readRows(ScoreFile& file, size_t lineCount, Trekordmatrix& rekords) {
    rekords.resize(lineCount);
    std::vector<RankedRow> ranking;
    ranking.reserve(lineCount);
    for (size_t i = 0; i < lineCount; ++i) {
        ScoreRecord record = file.readRecord();
        rekords[i][0] = record.nameField;
        rekords[i][1] = numberText(record.score);
        ranking.push_back({record.score, static_cast<uint32_t>(i), rekords[i][0]});
    }
    return ranking;
}

LineStore scoreTextsInFileOrder(const Trekordmatrix& rekords) {
    LineStore texts;
    for (const Trekorde& row : rekords) texts.pushBack(row[1]);
    return texts;
}

// Best score first, equal scores in file order. Each listed score uses up its
// row's score text.
LineStore tableLines(Trekordmatrix& rekords, std::vector<RankedRow> ranking) {
    std::sort(ranking.begin(), ranking.end(), [](const RankedRow& a, const RankedRow& b) {
        return a.score != b.score ? a.score > b.score : a.row < b.row;
    });
    LineStore lines;
    std::string line;
    for (const RankedRow& ranked : ranking) {
        line = latin1ToUtf8(ranked.name);
        line += "  -  ";
        line += numberText(ranked.score);
        lines.pushBack(line);
    }
    for (Trekorde& row : rekords) row[1].clear();
    return lines;
}

}  // namespace

RowText::RowText(std::string_view text) {
    if (text.size() > kCapacity) throw std::length_error("a table row's text is longer than it can be");
    std::copy(text.begin(), text.end(), bytes_.begin());
    size_ = static_cast<uint8_t>(text.size());
}

std::string playerNameFromEditText(std::string_view editTextUtf8) {
    return latin1FromUtf8(editTextUtf8, kMaxPlayerName);
}

void appendScoreLine(const std::string& path, std::string_view playerName, int32_t score, ScoreFile::Links links,
                     const std::function<void()>& onceOpen) {
    ScoreFile file;
    file.openForReading(path, links);
    file.openForAppending(onceOpen);
    file.writeText(nameToWrite(playerName));
    file.writeText("   ");
    file.writeText(numberText(score));
    file.writeLineEnd();
    file.close();
}

void buildTable(const std::string& path, Trekordmatrix& rekords, TableLines& memo) {
    ScoreFile file;
    file.openForReading(path);
    const size_t lineCount = countLines(file);
    // Counting and reading go over one reading of the file, so a save from
    // another copy of the game cannot slip in between.
    file.restartReading();
    std::vector<RankedRow> ranking = readRows(file, lineCount, rekords);

    try {
        file.close();
    } catch (const InOutFailure&) {
        // The scores were already listed, unnamed and in file order, before
        // the file was closed; a failing close leaves them shown that way.
        memo.appendBlanksAndOverwrite(scoreTextsInFileOrder(rekords));
        throw;
    }

    memo.appendBlanksAndOverwrite(tableLines(rekords, std::move(ranking)));
}

std::string tableLineOfSavedScore(std::string_view playerName, int32_t score) {
    const std::string nameField = (nameToWrite(playerName) + "   ").substr(0, kMaxPlayerName);
    return latin1ToUtf8(nameField) + "  -  " + numberText(score);
}
