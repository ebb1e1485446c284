#include "game/form.h"
#include "base/high_scores.h"
#include "game/host.h"
#include "game/raised_flag.h"
#include "game/rank_sentence.h"
#include "game/score_store.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// What a table build leaves for the list box, kept until the build is over.
class LinesForLater : public TableLines {
public:
    void appendBlanksAndOverwrite(LineStore firstLines) override { lines = std::move(firstLines); }
    std::optional<LineStore> lines;
};

}  // namespace

void TForm1::Label10Click() {
    // The window keeps dispatching while a save takes its time or the table
    // is built; a press of SAVE SCORE in that time must not save a second line.
    if (saveInFlight_) return;
    const RaisedFlag inFlight(saveInFlight_);
    highScores.PlayerName = playerNameFromEditText(edit1Text());
    scores_.append(highScores.PlayerName, counters.Score);
    const std::string savedLine = tableLineOfSavedScore(highScores.PlayerName, counters.Score);
    if (const std::optional<size_t> row = buildTableAside(savedLine))
        say(rankSentence(counters.Score, *row, highScores.Rekords.size()));
    hide(Element::Label10);
    hide(Element::Edit1);
    show(Element::Memo1);
    show(Element::Label13);
    hide(Element::Label4);
}

// The title and the story go as the table comes, or as its failure is
// reported: the window, which repaints while the table is built, shows them
// until then.
void TForm1::Label15Click() {
    try {
        buildTableAside();
    } catch (...) {
        hide(Element::Label5);
        hide(Element::Label3);
        throw;
    }
    hide(Element::Label5);
    hide(Element::Label3);
    show(Element::Memo1);
    show(Element::Label13);
    hide(Element::Label4);
}

// A file of millions of lines takes seconds to read and order; the window
// goes on repainting and taking the close request meanwhile, and the player
// sees the list only as the build leaves it. Rekords and the new lines belong
// to the build until it is over; nothing else reads them. The row of a line
// just saved is looked for there too, as it may be far down.
std::optional<size_t> TForm1::buildTableAside(std::optional<std::string_view> savedLine) {
    LinesForLater built;
    Trekordmatrix rekords = std::move(highScores.Rekords);
    std::optional<size_t> savedRow;
    std::exception_ptr failure;
    tableBuildRunning_ = true;
    try {
        host_.runAsideHoldingInput([&] {
            try {
                scores_.readTable(rekords, built);
                if (savedLine && built.lines) savedRow = rowOf(*built.lines, rekords.size(), *savedLine);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (...) {
        failure = std::current_exception();
    }
    tableBuildRunning_ = false;
    highScores.Rekords = std::move(rekords);
    if (built.lines) memo1_.appendBlanksAndOverwrite(std::move(*built.lines));
    if (failure) std::rethrow_exception(failure);
    return savedRow;
}
