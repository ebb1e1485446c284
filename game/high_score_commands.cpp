#include "game/form.h"
#include "base/failure.h"
#include "base/high_scores.h"
#include "game/save_helper_client.h"

namespace {

// The window keeps dispatching while the helper saves; a press of SAVE SCORE
// in that time must not hand it a second line.
class SaveInFlight {
public:
    explicit SaveInFlight(bool& flag) : flag_(flag) { flag_ = true; }
    ~SaveInFlight() { flag_ = false; }
    SaveInFlight(const SaveInFlight&) = delete;
    SaveInFlight& operator=(const SaveInFlight&) = delete;

private:
    bool& flag_;
};

}  // namespace

void TForm1::Label10Click() {
    if (saveInFlight_) return;
    const SaveInFlight inFlight(saveInFlight_);
    highScores.PlayerName = playerNameFromEditText(edit1Text());
    appendPlayersScore();
    buildTable(scoreFilePath, highScores.Rekords, memo1());
    hide(Element::Label10);
    hide(Element::Edit1);
    show(Element::Memo1);
    show(Element::Label13);
    hide(Element::Label4);
}

// A shared score file is writable for the group games only; a player outside
// it saves through the helper, which holds that group for one line.
void TForm1::appendPlayersScore() {
    try {
        appendScoreLine(scoreFilePath, highScores.PlayerName, counters.Score);
    } catch (const PermissionFailure&) {
        if (saveHelperPath.empty() ||
            !saveThroughHelper(host_, saveHelperPath, {highScores.PlayerName, counters.Score}))
            throw;
    }
}

void TForm1::Label15Click() {
    hide(Element::Label5);
    hide(Element::Label3);
    buildTable(scoreFilePath, highScores.Rekords, memo1());
    show(Element::Memo1);
    show(Element::Label13);
    hide(Element::Label4);
}
