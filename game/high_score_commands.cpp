#include "game/form.h"
#include "base/high_scores.h"
#include "game/rank_sentence.h"
#include "game/score_store.h"

#include <optional>
#include <string>
#include <utility>

namespace {

// The window keeps dispatching while a save takes its time; a press of SAVE
// SCORE in that time must not save a second line.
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
    scores_.append(highScores.PlayerName, counters.Score);
    scores_.readTable(highScores.Rekords, memo1());
    if (std::optional<std::string> rank = rankSentence(memo1(), static_cast<int>(highScores.Rekords.size()),
                                                       highScores.PlayerName, counters.Score))
        say(std::move(*rank));
    hide(Element::Label10);
    hide(Element::Edit1);
    show(Element::Memo1);
    show(Element::Label13);
    hide(Element::Label4);
}

void TForm1::Label15Click() {
    hide(Element::Label5);
    hide(Element::Label3);
    scores_.readTable(highScores.Rekords, memo1());
    show(Element::Memo1);
    show(Element::Label13);
    hide(Element::Label4);
}
