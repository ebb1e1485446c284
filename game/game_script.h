#pragma once

#include "game/elements.h"

// What sets the two characters apart in a game.
struct CharacterSpec {
    Element hand;
    Element resultPicture;
    // cp waits before and after showing the head-up display; rc shows it at
    // once and waits briefly.
    bool longLeadIn;
};

// The three places a hippie comes up, in the order the spot generator numbers them.
struct SpotSpec {
    Element hippie;
    Element hitZone;
    Element splash;
};

inline constexpr CharacterSpec kCharacterCp{Element::cphand, Element::cp2, true};
inline constexpr CharacterSpec kCharacterRc{Element::rchand, Element::rc2, false};

inline constexpr SpotSpec kSpots[3] = {
    {Element::H1, Element::HB1, Element::splash1},
    {Element::h2, Element::HB2, Element::splash2},
    {Element::h3, Element::HB3, Element::splash3},
};
