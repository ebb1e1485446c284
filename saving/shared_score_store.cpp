#include "saving/shared_score_store.h"

#include <utility>

#include "base/failure.h"
#include "saving/save_helper_process.h"

void SharedScoreStore::appendWithOwnRights(const std::string& path, std::string_view playerName, int32_t score) {
    appendScoreLine(path, playerName, score);
}

SharedScoreStore::SharedScoreStore(Host& host, std::string scorePath, std::string helperPath, OwnAppend ownAppend)
    : host_(host), scorePath_(std::move(scorePath)), helperPath_(std::move(helperPath)),
      ownAppend_(std::move(ownAppend)) {}

// A shared score file is writable for the group games only; a player outside
// it saves through the helper, which holds that group for one line.
void SharedScoreStore::append(std::string_view playerName, int32_t score) {
    try {
        ownAppend_(scorePath_, playerName, score);
    } catch (const PermissionFailure&) {
        if (helperPath_.empty() || !saveThroughHelper(host_, helperPath_, {std::string(playerName), score})) throw;
    }
}

void SharedScoreStore::readTable(Trekordmatrix& rekords, TableLines& lines) { buildTable(scorePath_, rekords, lines); }
