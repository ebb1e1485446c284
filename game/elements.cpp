/*
 * Describes the whole window as constant tables: the picture files with their sizes, and one row
 * per element with its place, starting state, click handler and meaning to the keyboard and to
 * assistive technology. Small constexpr builders fill in what rows of one sort share. TForm1
 * copies the starting state out of the rows and reads the rest through specOf, which indexes by
 * enum value. Row order therefore serves both as lookup and as stacking order, and a static_assert
 * stops the build when a row is out of place.
 */
#include "game/elements.h"

#include "game/form.h"

// Rows follow the Picture enum with None left out, so a picture's row is its value less one: h3
// has value 8 and stands at index 7.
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

// The second number, the line height, is what fitLabel multiplies by the count of lines: a
// one-line kCounter label gets a box 65 pixels high, not 47.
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

// The sky, the strip behind the counters and the throwing hand.
constexpr Access kDecoration{AccessRole::Decoration, nullptr, "", false};
constexpr Access graphic(const char* name, const char* description) {
    return {AccessRole::Graphic, name, description, false};
}

constexpr ElementSpec picture(E e, const char* name, Rect r, bool visible, Handler click, P p, bool seeThrough,
                              Access access) {
    // Pictures start enabled even with no handler, and targetAt stops at the topmost enabled
    // element. A visible splash1, spanning 56 to 185 across and 352 to 505 down, thus covers HB1
    // wholly and keeps clicks from reaching it. No picture built here takes the keyboard focus.
    return {e, name, K::Picture, r, visible, true, click, p, seeThrough, nullptr, "", Focus::None, std::nullopt,
            access};
}
// A character the player chooses by clicking their picture.
constexpr ElementSpec card(E e, const char* name, Rect r, Handler click, P p, const char* description) {
    // Enabled while still hidden, so setVisible alone makes a card clickable and focusable.
    return {e, name, K::Picture, r, false, true, click, p, true, nullptr, "", Focus::Card, std::nullopt,
            {AccessRole::Button, name, description, false}};
}
// Where a hippie is hit: enabled only while one is up there. A spot is said
// by its name alone: a hippie is up for less than two seconds.
constexpr ElementSpec hitZone(E e, const char* name, Rect r, Handler click, Key throwKey, const char* spokenName) {
    // Starts visible but disabled, with no picture of its own. While it is disabled targetAt
    // passes over it, and a click or a throw key lands on what lies beneath, so setEnabled alone
    // opens and closes the spot.
    return {e, name, K::HitZone, r, true, false, click, P::None, false, nullptr, "", Focus::Spot, throwKey,
            {AccessRole::Button, spokenName, "", false}};
}
constexpr ElementSpec label(E e, const char* name, int left, int top, bool visible, const LabelStyle& style,
                            const char* text) {
    // Width and height stay zero until fitLabel measures the text, first in create and again
    // whenever setText changes it. The row keeps the address of the style, so pass a constant that
    // lives as long as the table, never a temporary.
    return {e, name, K::Label, {left, top, 0, 0}, visible, true, nullptr, P::None, false, &style, text,
            Focus::None, std::nullopt, {AccessRole::Text, nullptr, "", false}};
}
// A label the player presses.
constexpr ElementSpec command(E e, const char* name, int left, int top, bool visible, Handler click,
                              const LabelStyle& style, const char* text) {
    return {e, name, K::Label, {left, top, 0, 0}, visible, true, click, P::None, false, &style, text,
            Focus::Command, std::nullopt, {AccessRole::Button, nullptr, "", false}};
}
// A label that names a screen or a stage of the game.
constexpr ElementSpec heading(E e, const char* name, int left, int top, bool visible, const LabelStyle& style,
                              const char* text) {
    return {e, name, K::Label, {left, top, 0, 0}, visible, true, nullptr, P::None, false, &style, text,
            Focus::None, std::nullopt, {AccessRole::Text, nullptr, "", true}};
}
// The edit field or the list box.
constexpr ElementSpec field(E e, const char* name, K kind, Rect r, const char* text, const char* spokenName,
                            std::optional<E> enterPresses = std::nullopt) {
    // No click handler: targetAt leaves out native controls, which take their own clicks. For
    // Edit1, enterPresses names Label10, so Enter in the field runs Label10Click as long as that
    // label is visible and enabled.
    return {e, name, kind, r, false, true, nullptr, P::None, false, nullptr, text, Focus::Field, std::nullopt,
            {AccessRole::Field, spokenName, "", false}, enterPresses};
}

}  // namespace

// The header declares this array extern, which gives it external linkage despite constexpr;
// constexpr is what lets the checks below read it. A row left out would not shorten the array: the
// last entry would be zero-filled and so name A2, which rowsAreInPlace refuses.
constexpr std::array<ElementSpec, kElementCount> kElements{{
    picture(E::A2, "A2", {0, 176, 641, 353}, true, &TForm1::A2Click, P::A2, false,
            graphic("Snowy town", "The town where the hippies come up")),
    picture(E::H1, "H1", {-8, 372, 233, 177}, false, nullptr, P::H1, true,
            graphic("Hippie at the lower left", "A hippie is up at the lower left")),
    hitZone(E::HB1, "HB1", {56, 384, 105, 105}, &TForm1::HB1Click, Key::Throw1, "Lower left"),
    picture(E::splash1, "splash1", {56, 352, 129, 153}, false, nullptr, P::Splash, true,
            graphic("Hit at the lower left", "A snowball splashes at the lower left")),
    picture(E::A3, "A3", {0, -8, 633, 185}, true, nullptr, P::A3, false, kDecoration),
    picture(E::A1, "A1", {-17, -8, 641, 145}, false, &TForm1::A1Click, P::A1, false, kDecoration),
    label(E::Label1, "Label1", 512, 33, false, kCounter, "000"),
    label(E::Label2, "Label2", 80, 33, false, kCounter, "100"),
    label(E::Label3, "Label3", 56, 24, true, kCounter, "FLURRYBASH"),
    label(E::Label5, "Label5", 56, 88, true, kStory, "Label5"),
    heading(E::Label4, "Label4", 56, 40, true, kFinalScore, ""),
    heading(E::Label6, "Label6", 112, 72, false, kRoundThreeBanner, "GOD DAMN HIPPIES!"),
    label(E::Label7, "Label7", 280, 33, false, kCounter, "00/20"),
    command(E::Label8, "Label8", 56, 456, true, &TForm1::Label8Click, kCommand, "START!"),
    command(E::Label9, "Label9", 232, 456, true, &TForm1::Label9Click, kCommand, "EXIT"),
    command(E::Label10, "Label10", 56, 152, false, &TForm1::Label10Click, kSaveCommand, "SAVE SCORE"),
    heading(E::Label11, "Label11", 64, 72, false, kBanner, "GOD DAMMIT, MORE HIPPIES!"),
    heading(E::Label12, "Label12", 56, 72, false, kBanner, "THROW SNOWBALLS AT THEM!"),
    heading(E::Label13, "Label13", 56, 40, false, kHeading, "HIGHSCORES"),
    heading(E::Label14, "Label14", 112, 48, false, kSelectHeading, "SELECT YOUR PLAYER"),
    picture(E::cphand, "cphand", {448, 368, 169, 177}, false, &TForm1::cphandClick, P::cphand, true, kDecoration),
    picture(E::rchand, "rchand", {448, 368, 169, 177}, false, &TForm1::rchandClick, P::rchand, true, kDecoration),
    picture(E::h3, "h3", {309, 304, 129, 97}, false, nullptr, P::h3, true,
            graphic("Hippie in the middle", "A hippie is up in the middle")),
    hitZone(E::HB3, "HB3", {327, 312, 98, 81}, &TForm1::HB3Click, Key::Throw3, "Middle"),
    picture(E::splash3, "splash3", {319, 272, 129, 153}, false, nullptr, P::Splash, true,
            graphic("Hit in the middle", "A snowball splashes in the middle")),
    card(E::rc, "rc", {88, 119, 233, 289}, &TForm1::rcClick, P::rc, "Play as rc, the kid in the red bobble hat"),
    card(E::cp, "cp", {328, 120, 225, 289}, &TForm1::cpClick, P::cp, "Play as cp, the kid in the green hooded parka"),
    command(E::Label15, "Label15", 360, 456, true, &TForm1::Label15Click, kQuietCommand, "HIGHSCORES"),
    picture(E::rc2, "rc2", {360, 244, 225, 281}, false, nullptr, P::rc2, true,
            graphic("rc", "rc, the kid in the red bobble hat")),
    picture(E::cp2, "cp2", {360, 244, 225, 281}, false, nullptr, P::cp2, true,
            graphic("cp", "cp, the kid in the green hooded parka")),
    picture(E::h2, "h2", {48, 171, 89, 97}, false, nullptr, P::h2, true,
            graphic("Hippie at the upper left", "A hippie is up at the upper left")),
    hitZone(E::HB2, "HB2", {56, 181, 65, 89}, &TForm1::HB2Click, Key::Throw2, "Upper left"),
    picture(E::splash2, "splash2", {40, 136, 129, 153}, false, nullptr, P::Splash, true,
            graphic("Hit at the upper left", "A snowball splashes at the upper left")),
    // Type your name and press Enter: SAVE SCORE is the one command beside it.
    field(E::Edit1, "Edit1", K::EditField, {56, 120, 193, 31}, "Player Name", "Player name", E::Label10),
    field(E::Memo1, "Memo1", K::ListBox, {56, 72, 209, 137}, "", "High scores"),
}};

namespace {

// Each row stands at its element's place, where specOf looks for it. The
// edit field and the list box come last, above every painted element, and
// only they are fields to the keyboard and to assistive technology.
constexpr bool rowsAreInPlace() {
    for (std::size_t i = 0; i < kElements.size(); ++i) {
        const ElementSpec& row = kElements[i];
        // specOf does no search or check, so a row swapped with its neighbour would silently give
        // each element the other's handler and rectangle.
        if (indexOf(row.element) != static_cast<int>(i)) return false;
        const bool native = isNativeControl(row);
        // Different code asks for the kind, the focus and the role, so a field must be one in all
        // three or in none.
        if (native != (row.focus == Focus::Field) || native != (row.access.role == AccessRole::Field)) return false;
        // Of 35 rows only indexes 33 and 34 pass, which are Edit1 and Memo1.
        if (native && i + 2 < kElements.size()) return false;
    }
    return true;
}
static_assert(rowsAreInPlace());

// Each throw key throws at one spot, and at nothing else.
constexpr bool eachThrowKeyHasOneSpot() {
    for (Key key : {Key::Throw1, Key::Throw2, Key::Throw3}) {
        int rows = 0;
        for (const ElementSpec& row : kElements) {
            if (row.throwKey != key) continue;
            if (row.focus != Focus::Spot) return false;
            ++rows;
        }
        // throwTarget takes the first match: with no row the key would do nothing, and with two
        // the second spot could never be reached by its key.
        if (rows != 1) return false;
    }
    return true;
}
static_assert(eachThrowKeyHasOneSpot());

}  // namespace
