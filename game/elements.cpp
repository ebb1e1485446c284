#include "game/elements.h"

#include "game/form.h"

const std::array<PictureSpec, kPictureCount - 1> kPictures{{
    {Picture::A2, "A2.jpg", 641, 451},
    {Picture::H1, "H1.bmp", 238, 207},
    {Picture::Splash, "splash.bmp", 129, 152},
    {Picture::A3, "A3.bmp", 839, 295},
    {Picture::A1, "A1.bmp", 839, 151},
    {Picture::cphand, "cphand.bmp", 166, 176},
    {Picture::rchand, "rchand.bmp", 166, 176},
    {Picture::h3, "h3.bmp", 127, 95},
    {Picture::rc, "rc.bmp", 233, 287},
    {Picture::cp, "cp.bmp", 230, 286},
    {Picture::rc2, "rc2.bmp", 233, 287},
    {Picture::cp2, "cp2.bmp", 230, 286},
    {Picture::h2, "h2.bmp", 85, 96},
}};

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kCommandCyan{113, 255, 255};

constexpr LabelStyle kCounter{47, 65, kWhite, false};
constexpr LabelStyle kStory{16, 23, kWhite, false};
constexpr LabelStyle kFinalScore{33, 45, kWhite, false};
constexpr LabelStyle kRoundThreeBanner{40, 55, kWhite, false};
constexpr LabelStyle kCommand{29, 40, kCommandCyan, false};
constexpr LabelStyle kSaveCommand{29, 40, kWhite, false};
constexpr LabelStyle kBanner{32, 45, kWhite, true};
constexpr LabelStyle kHeading{20, 29, kWhite, true};
constexpr LabelStyle kSelectHeading{37, 51, kWhite, false};
constexpr LabelStyle kQuietCommand{29, 40, kWindowColour, false};

using K = ElementKind;
using E = Element;
using P = Picture;

constexpr ElementSpec picture(E e, const char* name, Rect r, bool visible, Handler click, P p, bool seeThrough) {
    return {e, name, K::Picture, r, visible, true, click, p, seeThrough, nullptr, ""};
}
constexpr ElementSpec hitZone(E e, const char* name, Rect r, Handler click) {
    return {e, name, K::HitZone, r, true, false, click, P::None, false, nullptr, ""};
}
constexpr ElementSpec label(E e, const char* name, int left, int top, bool visible, Handler click,
                            const LabelStyle& style, const char* text) {
    return {e, name, K::Label, {left, top, 0, 0}, visible, true, click, P::None, false, &style, text};
}

}  // namespace

const std::array<ElementSpec, kElementCount> kElements{{
    picture(E::A2, "A2", {0, 176, 641, 353}, true, &TForm1::A2Click, P::A2, false),
    picture(E::H1, "H1", {-8, 372, 233, 177}, false, nullptr, P::H1, true),
    hitZone(E::HB1, "HB1", {56, 384, 105, 105}, &TForm1::HB1Click),
    picture(E::splash1, "splash1", {56, 352, 129, 153}, false, nullptr, P::Splash, true),
    picture(E::A3, "A3", {0, -8, 633, 185}, true, nullptr, P::A3, false),
    picture(E::A1, "A1", {-17, -8, 641, 145}, false, &TForm1::A1Click, P::A1, false),
    label(E::Label1, "Label1", 512, 33, false, nullptr, kCounter, "000"),
    label(E::Label2, "Label2", 80, 33, false, nullptr, kCounter, "100"),
    label(E::Label3, "Label3", 56, 24, true, nullptr, kCounter, "FLURRYBASH"),
    label(E::Label5, "Label5", 56, 88, true, nullptr, kStory, "Label5"),
    label(E::Label4, "Label4", 56, 40, true, nullptr, kFinalScore, ""),
    label(E::Label6, "Label6", 112, 72, false, nullptr, kRoundThreeBanner, "GOD DAMN HIPPIES!"),
    label(E::Label7, "Label7", 280, 33, false, nullptr, kCounter, "00/20"),
    label(E::Label8, "Label8", 56, 456, true, &TForm1::Label8Click, kCommand, "START!"),
    label(E::Label9, "Label9", 232, 456, true, &TForm1::Label9Click, kCommand, "EXIT"),
    label(E::Label10, "Label10", 56, 152, false, &TForm1::Label10Click, kSaveCommand, "SAVE SCORE"),
    label(E::Label11, "Label11", 64, 72, false, nullptr, kBanner, "GOD DAMMIT, MORE HIPPIES!"),
    label(E::Label12, "Label12", 56, 72, false, nullptr, kBanner, "THROW SNOWBALLS AT THEM!"),
    label(E::Label13, "Label13", 56, 40, false, nullptr, kHeading, "HIGHSCORES"),
    label(E::Label14, "Label14", 112, 48, false, nullptr, kSelectHeading, "SELECT YOUR PLAYER"),
    picture(E::cphand, "cphand", {448, 368, 169, 177}, false, &TForm1::cphandClick, P::cphand, true),
    picture(E::rchand, "rchand", {448, 368, 169, 177}, false, &TForm1::rchandClick, P::rchand, true),
    picture(E::h3, "h3", {309, 304, 129, 97}, false, nullptr, P::h3, true),
    hitZone(E::HB3, "HB3", {327, 312, 98, 81}, &TForm1::HB3Click),
    picture(E::splash3, "splash3", {319, 272, 129, 153}, false, nullptr, P::Splash, true),
    picture(E::rc, "rc", {88, 119, 233, 289}, false, &TForm1::rcClick, P::rc, true),
    picture(E::cp, "cp", {328, 120, 225, 289}, false, &TForm1::cpClick, P::cp, true),
    label(E::Label15, "Label15", 360, 456, true, &TForm1::Label15Click, kQuietCommand, "HIGHSCORES"),
    picture(E::rc2, "rc2", {360, 244, 225, 281}, false, nullptr, P::rc2, true),
    picture(E::cp2, "cp2", {360, 244, 225, 281}, false, nullptr, P::cp2, true),
    picture(E::h2, "h2", {48, 171, 89, 97}, false, nullptr, P::h2, true),
    hitZone(E::HB2, "HB2", {56, 181, 65, 89}, &TForm1::HB2Click),
    picture(E::splash2, "splash2", {40, 136, 129, 153}, false, nullptr, P::Splash, true),
    {E::Edit1, "Edit1", K::EditField, {56, 120, 193, 31}, false, true, nullptr, P::None, false, nullptr, "Player Name"},
    {E::Memo1, "Memo1", K::ListBox, {56, 72, 209, 137}, false, true, nullptr, P::None, false, nullptr, ""},
}};
