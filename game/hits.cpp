#include "game/form.h"
#include "game/game_script.h"

// Counters wrap rather than overflow: a click storm may push Snowballs far
// below zero, and nothing else depends on it.
namespace {

int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

void TForm1::throwSnowball() { counters.Snowballs = wrappingAdd(counters.Snowballs, -1); }

void TForm1::FormClick() { throwSnowball(); }
void TForm1::A2Click() { throwSnowball(); }
void TForm1::A1Click() { throwSnowball(); }
void TForm1::cphandClick() { throwSnowball(); }
void TForm1::rchandClick() { throwSnowball(); }

void TForm1::HB1Click() { hit(kSpots[0]); }
void TForm1::HB2Click() { hit(kSpots[1]); }
void TForm1::HB3Click() { hit(kSpots[2]); }

void TForm1::hit(const SpotSpec& spot) {
    throwSnowball();
    counters.Score = wrappingAdd(counters.Score, counters.HitValue);
    setEnabled(spot.hitZone, false);
    show(spot.splash);
    Delay(200);
    hide(spot.splash);
    hide(spot.hippie);
}
