/*
 * Checks which element of the window takes a press, and when a press and a release make a click.
 * The first two tests ask targetAt directly; the others queue input on a VirtualHost, let runUntil
 * play it in virtual time and read the effect from the counters. A throw takes one snowball, so
 * with 100 at the start the drop is the number of throws.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/game/game_test_support.h"

using E = Element;

namespace {

// The title screen as the player sees it during play: the head-up display,
// a hand, one hippie with its zone enabled, the commands hidden.
void setUpPlay(TForm1& form) {
    // This handler brings up cp and rc, so hiding them has to come after it; left visible, they
    // would take presses meant for the elements below.
    form.Label8Click();
    for (Element e : {E::Label14, E::cp, E::rc}) form.hide(e);
    for (Element e : {E::A1, E::Label1, E::Label2, E::Label7, E::cphand, E::H1}) form.show(e);
    form.setEnabled(E::HB1, true);
}

}  // namespace

// A press passes through a disabled zone to what lies below it, but not through an undrawn part of
// a visible element. Right and bottom edges are exclusive: row 528 is still the town, row 529
// belongs to no element.
TEST(ClickDelivery, topmostVisibleEnabledElementTakesThePress) {
    struct Case {
        const char* where;
        int x;
        int y;
        std::optional<Element> target;
    };
    const Case cases[] = {
        {"shown hippie inside its enabled zone", 100, 430, E::HB1},
        {"shown hippie outside its zone", 0, 400, E::H1},
        {"disabled zone over the town", 350, 350, E::A2},
        {"town", 300, 520, E::A2},
        {"head-up strip away from the labels", 250, 20, E::A1},
        {"score label over the strip", 520, 40, E::Label1},
        {"sky strip below the head-up strip", 300, 150, E::A3},
        {"sky strip right of the head-up strip", 628, 100, E::A3},
        {"throwing hand", 500, 450, E::cphand},
        {"undrawn margin right of the hand picture", 615, 450, E::cphand},
        {"bare strip right of the sky", 635, 100, std::nullopt},
        {"bare strip below the town", 300, 535, std::nullopt},
        {"right edge of the town lies outside it", 641, 300, std::nullopt},
        {"bottom edge of the town lies outside it", 300, 529, std::nullopt},
        {"last row of the town lies inside it", 300, 528, E::A2},
    };
    VirtualHost host;
    setUpPlay(host.form());
    for (const Case& c : cases) EXPECT_EQ(host.form().targetAt(c.x, c.y), c.target) << c.where;
}

TEST(ClickDelivery, menuScreensRouteToCommandsAndCards) {
    VirtualHost host;
    TForm1& form = host.form();
    for (Element command : {E::Label8, E::Label9, E::Label15}) {
        const Point p = centreOf(form.rect(command));
        EXPECT_EQ(form.targetAt(p.x, p.y), command);
    }
    EXPECT_EQ(form.targetAt(60, 30), E::Label3);
    form.Label8Click();
    EXPECT_EQ(form.targetAt(329, 300), E::cp) << "the see-through outer line of cp still counts";
    EXPECT_EQ(form.targetAt(100, 300), E::rc);
}

// The press fixes the element; the release only has to lie inside that element's rectangle. Point
// (100, 430) is in both the town and the zone, so a press on the town released there is a town
// click: one snowball, no score. The other way round nothing happens, because (300, 520) is
// outside the zone. A press on the bare window needs a release inside the client area.
TEST(ClickDelivery, releaseDecidesWhetherThePressedElementIsClicked) {
    struct Case {
        const char* what;
        Point press;
        Point release;
        int32_t snowballsTaken;
        int32_t scoreAdded;
    };
    const Case cases[] = {
        {"press and release on the town", {300, 520}, {300, 520}, 1, 0},
        {"press on the town, release outside it", {300, 520}, {300, 540}, 0, 0},
        {"press on the town, release over the enabled zone", {300, 520}, {100, 430}, 1, 0},
        {"press on the zone, release on the town", {100, 430}, {300, 520}, 0, 0},
        {"press and release on the zone", {100, 430}, {100, 430}, 1, 10},
        {"press on the bare window, release inside the client area", {300, 535}, {10, 10}, 1, 0},
        {"press on the bare window, release outside the window", {300, 535}, {700, 10}, 0, 0},
        {"press on a hippie outside its zone", {0, 400}, {0, 400}, 0, 0},
    };
    for (const Case& c : cases) {
        VirtualHost host;
        TForm1& form = host.form();
        setUpPlay(form);
        form.counters = {.Score = 0, .HitValue = 10, .Snowballs = 100, .HippieCount = 1};
        host.pressAt(5, c.press.x, c.press.y);
        host.releaseAt(6, c.release.x, c.release.y);
        host.runUntil(500);
        EXPECT_EQ(100 - form.counters.Snowballs, c.snowballsTaken) << c.what;
        EXPECT_EQ(form.counters.Score, c.scoreAdded) << c.what;
    }
}

// The release goes by the place of the pressed zone and does not ask again whether it is enabled.
// A hit whose hippie leaves between press and release therefore still scores and shows its splash.
TEST(ClickDelivery, releaseFiresEvenIfThePressedZoneWasDisabledMeanwhile) {
    VirtualHost host;
    TForm1& form = host.form();
    setUpPlay(form);
    form.counters = {.Score = 0, .HitValue = 20, .Snowballs = 100, .HippieCount = 1};
    host.pressAt(5, 100, 430);
    host.at(10, [&] {
        form.setEnabled(E::HB1, false);
        form.hide(E::H1);
    });
    host.releaseAt(20, 100, 430);
    bool splashShown = false;
    host.at(50, [&] { splashShown = form.visible(E::splash1); });
    host.runUntil(100);
    EXPECT_EQ(form.counters.Score, 20);
    EXPECT_TRUE(splashShown);
}

// Only the odd presses of a series start a click. Three presses throw on the first and third, and
// a fourth adds nothing.
TEST(ClickDelivery, doubleClickPressStartsNoClick) {
    struct Case {
        const char* what;
        int presses;
        int32_t throws;
    };
    // The platform reports every second press of a quick series as a double click.
    for (const Case c : {Case{"single", 1, 1}, Case{"double", 2, 1}, Case{"triple", 3, 2}, Case{"four", 4, 2}}) {
        VirtualHost host;
        TForm1& form = host.form();
        form.counters.Snowballs = 100;
        for (int i = 0; i < c.presses; ++i) {
            const uint64_t t = 10 + static_cast<uint64_t>(i) * 100;
            if (i % 2 == 1)
                host.doubleClickPressAt(t, 300, 520);
            else
                host.pressAt(t, 300, 520);
            host.releaseAt(t + 20, 300, 520);
        }
        host.runUntil(1000);
        EXPECT_EQ(100 - form.counters.Snowballs, c.throws) << c.what;
    }
}

// The list box lies over the town but keeps its press to itself, so only the first of the two
// clicks takes a snowball.
TEST(ClickDelivery, nativeControlsTakeTheirOwnPresses) {
    VirtualHost host;
    TForm1& form = host.form();
    form.counters.Snowballs = 100;
    form.show(E::Memo1);
    host.clickAt(5, 100, 300);  // below the list box: the town
    host.clickAt(10, 100, 150);  // inside the list box
    host.runUntil(100);
    EXPECT_EQ(form.counters.Snowballs, 99);
}

// The failure ends in a single message box, and the click 5 ms later still throws, so nothing left
// over from the failed click blocks the next one.
TEST(ClickDelivery, aFailureInAHandlerForgetsThePressAndDispatchGoesOn) {
    VirtualHost host;
    TForm1& form = host.form();
    form.counters.Snowballs = 100;
    host.clickAt(5, E::Label15);  // no score file
    host.clickAt(10, 300, 520);
    host.runUntil(100);
    EXPECT_EQ(host.failureBoxes, std::vector<std::string>{"Invalid filename."});
    EXPECT_EQ(form.counters.Snowballs, 99);
}
