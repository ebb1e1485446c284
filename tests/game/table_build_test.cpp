// The table is built aside while the window goes on serving: repaints, probes
// and the close request come meanwhile; the player's clicks and presses wait
// until it is shown, and then take effect as they would have after it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "tests/game/game_test_support.h"
#include "tests/support/temp_dir.h"

using E = Element;

namespace {

// Another program's lock on the score file: the build waits for it, in its
// own thread, until a probe lets go of it.
class HeldLock {
public:
    explicit HeldLock(const std::string& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(descriptor_, LOCK_EX), 0);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release() {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

const std::vector<std::string> kTable{"Ann    -  700", "Bob    -  120"};

}  // namespace

TEST(TableBuild, theWindowServesWhileTheTableIsBuiltAndInputWaitsForIt) {
    struct Case {
        const char* what;
        std::function<void(VirtualHost&)> during;  // at 20 ms, while the build waits for the lock
        bool selectScreenAfter;
        bool endRequestedAfter;
    };
    const Case cases[] = {
        {"a click on START!", [](VirtualHost& host) { host.clickAt(20, E::Label8); }, true, false},
        {"a press of START! through assistive technology",
         [](VirtualHost& host) { host.at(20, [&host] { host.form().activate(E::Label8); }); }, true, false},
        {"the close request", [](VirtualHost& host) { host.closeAt(20); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        VirtualHost host;
        host.form().scoreFilePath = dir.write("save.txt", "Bob   120\r\nAnn   700\r\n");
        HeldLock lock(host.form().scoreFilePath);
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
            lock.release();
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
    host.form().scoreFilePath = dir.write("save.txt", "Bob   12x\r\n");
    host.form().memo1().append("kept");
    click(host, E::Label15);
    EXPECT_EQ(host.failureBoxes, std::vector<std::string>{"Invalid numeric input."});
    EXPECT_EQ(host.form().memo1().lines(), std::vector<std::string>{"kept"});
    EXPECT_FALSE(host.form().visible(E::Label3));
    EXPECT_FALSE(host.form().visible(E::Label5));
    EXPECT_FALSE(host.form().visible(E::Memo1));
}
