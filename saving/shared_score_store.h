#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "game/score_store.h"

class Host;

// The score file save.txt, shared by the players of one machine. A player
// who may not write it hands the line to the save helper installed beside the
// program, which holds the right to write it for one line, and the window's
// events go on while the helper runs.
class SharedScoreStore : public ScoreStore {
public:
    // The player's own append of a line to the file at `path`, with the
    // player's own rights; throws PermissionFailure where those do not
    // suffice. Tests give one that refuses.
    using OwnAppend = std::function<void(const std::string& path, std::string_view playerName, int32_t score)>;
    static void appendWithOwnRights(const std::string& path, std::string_view playerName, int32_t score);

    // `helperPath` empty: no helper is installed, and a refused open is the
    // failure the player sees.
    SharedScoreStore(Host& host, std::string scorePath, std::string helperPath,
                     OwnAppend ownAppend = appendWithOwnRights);

    void append(std::string_view playerName, int32_t score) override;
    void readTable(Trekordmatrix& rekords, TableLines& lines) override;

private:
    Host& host_;
    std::string scorePath_;
    std::string helperPath_;
    OwnAppend ownAppend_;
};
