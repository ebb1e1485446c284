#include "game/form.h"
#include "base/high_scores.h"

void TForm1::Label10Click() {
    highScores.PlayerName = playerNameFromEditText(edit1Text());
    appendScoreLine(scoreFilePath, highScores.PlayerName, counters.Score);
    buildTable(scoreFilePath, highScores.Rekords, memo1());
    hide(Element::Label10);
    hide(Element::Edit1);
    show(Element::Memo1);
    show(Element::Label13);
    hide(Element::Label4);
}

void TForm1::Label15Click() {
    hide(Element::Label5);
    hide(Element::Label3);
    buildTable(scoreFilePath, highScores.Rekords, memo1());
    show(Element::Memo1);
    show(Element::Label13);
    hide(Element::Label4);
}
