/*
 * Turns the counters into the texts of the head-up display on each tick of the timer in use:
 * Timer2 for the first two rounds, Timer3 for the third.
 */
#include <string>

#include "game/form.h"

void TForm1::refreshScoreAndSnowballs() {
    const int32_t score = counters.Score;
    setText(Element::Label2, std::to_string(counters.Snowballs));
    // The order matters: a score of 7 first becomes "07", and the next line then replaces it with
    // "007".
    if (score < 100) setText(Element::Label1, "0" + std::to_string(score));
    if (score < 10) setText(Element::Label1, "00" + std::to_string(score));
    if (score > 99) setText(Element::Label1, std::to_string(score));
}

void TForm1::Timer2Timer() {
    refreshScoreAndSnowballs();
    const int32_t count = counters.HippieCount;
    if (count < 10) setText(Element::Label7, "0" + std::to_string(count) + "/10");
    if (count == 10) setText(Element::Label7, std::to_string(count) + "/10");
    if (count > 10) setText(Element::Label7, std::to_string(count) + "/20");
}

void TForm1::Timer3Timer() {
    refreshScoreAndSnowballs();
    const int32_t count = counters.HippieCount;
    // Round three opens with the count still at 20.
    if (count == 20) setText(Element::Label7, std::to_string(count) + "/20");
    if (count > 20) setText(Element::Label7, std::to_string(count) + "/30");
}
