/*
 * Switches the window between its screens by hiding and showing elements, and passes on the
 * requests to end the program. Label8Click leads to the choice of a character, whose click runs
 * the game; showResultScreen ends that game and brings Label8 back for another.
 */
#include "game/form.h"
#include "game/game_script.h"
#include "game/host.h"

namespace {

constexpr const char* kStoryText =
    "Frostvale has been infested with parasites: Hippies!\r\n"
    "And they are everywhere! they want to save the earth\r\n"
    "but all they do is smoke pot and smell funny. You have\r\n"
    "been fighting hippies al your life and its up to you to\r\n"
    "save the town!";

// A game plays on to its end when the window is closed: a player who cannot
// see it hears why the hippies keep coming.
constexpr const char* kClosingNotice = "The window closes when this game is over.";

}  // namespace

void TForm1::FormCreate() { setText(Element::Label5, kStoryText); }

void TForm1::Label8Click() {
    // The list takes in what the result screen and the table commands show, since this click can
    // follow either.
    for (Element e : {Element::rc2, Element::cp2, Element::Memo1, Element::Label8, Element::Label3,
                      Element::Label4, Element::Label5, Element::Label9, Element::Label15,
                      Element::Label10, Element::Label13, Element::Edit1}) {
        hide(e);
    }
    for (Element e : {Element::Label14, Element::cp, Element::rc}) show(e);
}

void TForm1::Label9Click() { host_.requestEnd(); }

void TForm1::requestClose() {
    if (gameUnderWay_ && !closeNoticeGiven_) {
        closeNoticeGiven_ = true;
        say(kClosingNotice);
    }
    // Requested on every call, also when the notice was given before.
    host_.requestEnd();
}

void TForm1::showResultScreen(const CharacterSpec& character) {
    hide(Element::Label1);
    hide(Element::Label2);
    hide(Element::Label7);
    // Score stays in the counters after this, for Label10Click to save.
    setText(Element::Label4, "YOUR SCORE: " + std::to_string(counters.Score) + "!");
    show(Element::Label4);
    show(character.resultPicture);
    setText(Element::Label8, "REPLAY!");
    show(Element::Label8);
    show(Element::Label9);
    hide(character.hand);
    hide(Element::A1);
    show(Element::Edit1);
    show(Element::Label10);
}
