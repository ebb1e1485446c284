// The table is built aside while the window goes on serving: repaints, probes
// and the close request come meanwhile; the player's clicks and presses wait
// until it is shown, and then take effect as they would have after it.
#include <functional>
#include <future>

#include <gtest/gtest.h>

#include "tests/game/game_test_support.h"
#include "tests/support/temp_dir.h"

using E = Element;

namespace {

// A score store whose reading waits, in the build's own thread, until a probe
// lets it go on, as a slow disk or a huge file keeps it.
class HeldRead : public VirtualHost {
public:
    void readTable(Trekordmatrix& rekords, TableLines& lines) override {
        released_.wait();
        VirtualHost::readTable(rekords, lines);
    }
    void release() {
        if (!releasedOnce_) releaser_.set_value();
        releasedOnce_ = true;
    }
    ~HeldRead() override { release(); }

private:
    std::promise<void> releaser_;
    std::shared_future<void> released_ = releaser_.get_future().share();
    bool releasedOnce_ = false;
};

const std::vector<std::string> kTable{"Ann    -  700", "Bob    -  120"};

}  // namespace

TEST(TableBuild, theWindowServesWhileTheTableIsBuiltAndInputWaitsForIt) {
    struct Case {
        const char* what;
        std::function<void(HeldRead&)> during;  // at 20 ms, while the build waits for its reading
        bool selectScreenAfter;
        bool endRequestedAfter;
    };
    const Case cases[] = {
        {"a click on START!", [](HeldRead& host) { host.clickAt(20, E::Label8); }, true, false},
        {"a press of START! through assistive technology",
         [](HeldRead& host) { host.at(20, [&host] { host.form().activate(E::Label8); }); }, true, false},
        {"the close request", [](HeldRead& host) { host.closeAt(20); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        HeldRead host;
        host.useScoreFile(dir.write("save.txt", "Bob   120\r\nAnn   700\r\n"));
        host.clickAt(10, E::Label15);
        c.during(host);
        bool probed = false;
        host.at(30, [&] {
            probed = true;
            TForm1& form = host.form();
            EXPECT_TRUE(form.memo1().lines().empty()) << "no part of the table shows before it is built";
            EXPECT_TRUE(form.visible(E::Label3)) << "the title stays until the table comes";
            EXPECT_FALSE(form.visible(E::Memo1));
            EXPECT_FALSE(form.visible(E::Label14)) << "START! ran in the middle of the build";
            EXPECT_EQ(host.endRequested(), c.endRequestedAfter);
            host.release();
        });
        host.runUntil(100);
        EXPECT_TRUE(probed) << "nothing was dispatched while the table was built";
        EXPECT_EQ(host.form().memo1().lines(), kTable);
        EXPECT_TRUE(host.failureBoxes.empty());
        EXPECT_EQ(host.form().visible(E::Label14), c.selectScreenAfter);
        EXPECT_EQ(visibleSet(host.form()) == kHighScoreView, !c.selectScreenAfter);
        EXPECT_EQ(host.endRequested(), c.endRequestedAfter);
    }
}

// A failure while the table is built is reported as before, the title and
// story gone as they were when the build began before.
TEST(TableBuild, aFailureInTheBuildIsReportedOnTheWindowsThread) {
    TempDir dir;
    VirtualHost host;
    host.useScoreFile(dir.write("save.txt", "Bob   12x\r\n"));
    host.form().memo1().append("kept");
    click(host, E::Label15);
    EXPECT_EQ(host.failureBoxes, std::vector<std::string>{"Invalid numeric input."});
    EXPECT_EQ(host.form().memo1().lines(), std::vector<std::string>{"kept"});
    EXPECT_FALSE(host.form().visible(E::Label3));
    EXPECT_FALSE(host.form().visible(E::Label5));
    EXPECT_FALSE(host.form().visible(E::Memo1));
}
