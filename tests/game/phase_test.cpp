#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_script.h"
#include "tests/game/game_test_support.h"
#include "tests/game/spot_sequence.h"

using E = Element;

// What the player sees at given milliseconds of a game: the elements on show
// and the three texts of the head-up display, whether shown or not. Each probe
// runs before anything else due at its millisecond, so a row shows what the
// millisecond before left on screen.
namespace {

struct Row {
    int64_t at;  // milliseconds after the click on the character
    std::set<Element> visible;
    const char* score;
    const char* snowballs;
    const char* hippies;
};

const std::set<Element> kHud{E::Label1, E::Label2, E::Label7, E::A1};

std::set<Element> with(std::set<Element> set, std::initializer_list<Element> more) {
    set.insert(more);
    return set;
}

Element hippieOf(int index) { return kSpots[kFirstSixtySpots[static_cast<size_t>(index)]].hippie; }

std::string describe(const Row& row) {
    std::ostringstream out;
    out << row.at << ":";
    for (Element e : row.visible) out << " " << specOf(e).name;
    out << " | " << row.score << " " << row.snowballs << " " << row.hippies;
    return out.str();
}

// Probes every row's moment of a game begun at `gameStart` and gives what was
// seen, in the rows' format.
std::vector<std::string> probe(VirtualHost& host, uint64_t gameStart, const std::vector<Row>& rows) {
    auto seen = std::make_shared<std::vector<std::string>>();
    for (const Row& row : rows) {
        host.at(gameStart + static_cast<uint64_t>(row.at), [&host, seen, at = row.at] {
            const TForm1& form = host.form();
            seen->push_back(describe({at, visibleSet(form), form.text(E::Label1).c_str(),
                                      form.text(E::Label2).c_str(), form.text(E::Label7).c_str()}));
        });
    }
    host.runUntil(gameStart + static_cast<uint64_t>(rows.back().at) + 1);
    return *seen;
}

std::vector<std::string> described(const std::vector<Row>& rows) {
    std::vector<std::string> out;
    for (const Row& row : rows) out.push_back(describe(row));
    return out;
}

const std::set<Element> kResultCp{E::Label4, E::cp2, E::Label8, E::Label9, E::Edit1, E::Label10};
const std::set<Element> kResultRc{E::Label4, E::rc2, E::Label8, E::Label9, E::Edit1, E::Label10};

}  // namespace

TEST(GamePhases, cpFirstGame) {
    const auto hand = [](std::initializer_list<Element> more) { return with(with(kHud, {E::cphand}), more); };
    const std::vector<Row> rows = {
        {50, {}, "000", "100", "00/20"},
        {101, {E::Label12}, "000", "100", "00/20"},
        {2899, {E::Label12}, "000", "100", "00/20"},
        {2901, {}, "000", "100", "00/20"},
        {2999, {}, "000", "100", "00/20"},
        // The refresh ticks one millisecond after it is switched on.
        {3001, hand({}), "000", "100", "00/20"},
        {3002, hand({}), "000", "100", "00/10"},
        {3200, hand({}), "000", "100", "00/10"},
        // A throw shows within the millisecond it was made.
        {3201, hand({}), "000", "99", "00/10"},
        {3699, hand({}), "000", "99", "00/10"},
        {3701, hand({hippieOf(0)}), "000", "99", "00/10"},
        {3702, hand({hippieOf(0)}), "000", "99", "01/10"},
        {5499, hand({hippieOf(0)}), "000", "99", "01/10"},
        {5501, hand({}), "000", "99", "01/10"},
        {21702, hand({hippieOf(9)}), "000", "99", "10/10"},
        // The banner before round 2 hides the head-up display, not the hand.
        {23501, {E::Label11, E::cphand}, "000", "99", "10/10"},
        {25999, {E::Label11, E::cphand}, "000", "99", "10/10"},
        // cp's lead-in: the hand alone for 100 ms, then the display.
        {26001, {E::cphand}, "000", "99", "10/10"},
        {26002, {E::cphand}, "000", "100", "10/10"},
        {26099, {E::cphand}, "000", "100", "10/10"},
        {26101, hand({}), "000", "100", "10/10"},
        {26599, hand({}), "000", "100", "10/10"},
        {26802, hand({hippieOf(10)}), "000", "100", "11/20"},
        {37599, hand({hippieOf(19)}), "000", "100", "20/20"},
        {37601, {E::Label6, E::cphand}, "000", "100", "20/20"},
        {40101, {E::cphand}, "000", "100", "20/20"},
        {40199, {E::cphand}, "000", "100", "20/20"},
        // Round 3's refresh takes over with the display shown again.
        {40201, hand({}), "000", "100", "20/20"},
        {40699, hand({}), "000", "100", "20/20"},
        {40901, hand({hippieOf(20)}), "000", "100", "20/20"},
        {40902, hand({hippieOf(20)}), "000", "100", "21/30"},
        {50699, hand({hippieOf(29)}), "000", "100", "30/30"},
        {50701, kResultCp, "000", "100", "30/30"},
    };
    VirtualHost host;
    startGame(host, 50, 100, true);
    host.clickAt(100 + 3200, 600, 300);
    EXPECT_EQ(probe(host, 100, rows), described(rows));
}

TEST(GamePhases, rcFirstGame) {
    const auto hand = [](std::initializer_list<Element> more) { return with(with(kHud, {E::rchand}), more); };
    const std::vector<Row> rows = {
        {2901, {}, "000", "100", "00/20"},
        {3001, hand({}), "000", "100", "00/20"},
        {3002, hand({}), "000", "100", "00/10"},
        {3702, hand({hippieOf(0)}), "000", "100", "01/10"},
        {23501, {E::Label11, E::rchand}, "000", "100", "10/10"},
        {25999, {E::Label11, E::rchand}, "000", "100", "10/10"},
        // rc's lead-in: the display at once, then 100 ms.
        {26001, hand({}), "000", "100", "10/10"},
        {26099, hand({}), "000", "100", "10/10"},
        {26301, hand({hippieOf(10)}), "000", "100", "10/10"},
        {26302, hand({hippieOf(10)}), "000", "100", "11/20"},
        {37099, hand({hippieOf(19)}), "000", "100", "20/20"},
        {37101, {E::Label6, E::rchand}, "000", "100", "20/20"},
        {39599, {E::Label6, E::rchand}, "000", "100", "20/20"},
        {39601, hand({}), "000", "100", "20/20"},
        {39899, hand({}), "000", "100", "20/20"},
        {39902, hand({hippieOf(20)}), "000", "100", "21/30"},
        {49699, hand({hippieOf(29)}), "000", "100", "30/30"},
        {49701, kResultRc, "000", "100", "30/30"},
    };
    VirtualHost host;
    startGame(host, 50, 100, false);
    EXPECT_EQ(probe(host, 100, rows), described(rows));
}

TEST(GamePhases, aSecondGameShowsTheFirstGamesTextsUntilTheRefreshesReplaceThem) {
    VirtualHost host;
    startGame(host, 50, 100, true);
    // One hit in the first game, and two throws on its result screen, which
    // round 3's refresh, never switched off, writes into the hidden labels.
    const Point zone = centreOf(specOf(kSpots[kFirstSixtySpots[0]].hitZone).rect);
    host.clickAt(100 + 3750, zone.x, zone.y);
    host.clickAt(100 + kGameLengthCp + 100, 600, 300);
    host.clickAt(100 + kGameLengthCp + 200, 600, 300);

    const uint64_t second = 100 + kGameLengthCp + 1000;
    startGame(host, second - 50, second, false);
    const auto hand = [](std::initializer_list<Element> more) { return with(with(kHud, {E::rchand}), more); };
    const std::vector<Row> rows = {
        {-700, kResultCp, "010", "98", "30/30"},
        {101, {E::Label12}, "010", "98", "30/30"},
        // The counters are reset and Label1 set at 2900; round 3's refresh,
        // still running, shows the fresh snowballs a millisecond later.
        {2901, {}, "000", "98", "30/30"},
        {2902, {}, "000", "100", "30/30"},
        {3001, hand({}), "000", "100", "30/30"},
        {3002, hand({}), "000", "100", "00/10"},
        {3702, hand({hippieOf(30)}), "000", "100", "01/10"},
        {21702, hand({hippieOf(39)}), "000", "100", "10/10"},
        {26302, hand({hippieOf(40)}), "000", "100", "11/20"},
        {37099, hand({hippieOf(49)}), "000", "100", "20/20"},
        {39902, hand({hippieOf(50)}), "000", "100", "21/30"},
        {49701, kResultRc, "000", "100", "30/30"},
    };
    EXPECT_EQ(probe(host, second, rows), described(rows));
}

TEST(GamePhases, theRefreshTicksOnlyWhenWhatItShowsCanChange) {
    for (bool cp : {true, false}) {
        VirtualHost host;
        startGame(host, 50, 100, cp);
        const uint64_t end = 100 + (cp ? kGameLengthCp : kGameLengthRc);
        int atEnd = -1;
        host.at(end + 1, [&] { atEnd = host.timerDeliveries; });
        host.clickAt(end + 30000, 600, 300);
        host.runUntil(end + 60000);
        // One tick as each refresh is switched on, one per hippie; the resets of
        // the snowballs find them at 100 already.
        EXPECT_EQ(atEnd, 1 + 20 + 1 + 10) << (cp ? "cp" : "rc");
        // A minute on the result screen costs only the tick that shows a throw.
        EXPECT_EQ(host.timerDeliveries, atEnd + 1) << (cp ? "cp" : "rc");
    }
}
