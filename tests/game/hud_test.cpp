/*
 * Checks the texts the two refreshes write from the form's counters, and how timers are switched.
 * The text tests set the counters and call Timer2Timer or Timer3Timer directly, so no clock runs;
 * the last test lets the virtual clock deliver the ticks.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "tests/support/virtual_host.h"

using E = Element;

TEST(HeadUpDisplay, scoreAndSnowballTexts) {
    struct Case {
        int32_t score;
        int32_t snowballs;
        const char* scoreText;
        const char* snowballText;
    };
    // The zeros put before a score depend on its value, not on its width: 7 gets two, 50 gets one,
    // and -10, being below ten, gets two and reads 00-10. Snowballs are never padded and may go
    // below zero.
    const Case cases[] = {
        {0, 100, "000", "100"}, {7, 97, "007", "97"},  {50, 0, "050", "0"},
        {120, -1, "120", "-1"}, {700, 5, "700", "5"}, {-10, -250, "00-10", "-250"},
    };
    for (const Case& c : cases) {
        for (bool roundThree : {false, true}) {
            VirtualHost host;
            TForm1& form = host.form();
            form.counters.Score = c.score;
            form.counters.Snowballs = c.snowballs;
            roundThree ? form.Timer3Timer() : form.Timer2Timer();
            EXPECT_EQ(form.text(E::Label1), c.scoreText) << c.score;
            EXPECT_EQ(form.text(E::Label2), c.snowballText) << c.snowballs;
        }
    }
}

TEST(HeadUpDisplay, hippieCountTextsOfBothRefreshes) {
    struct Case {
        int32_t count;
        const char* byTimer2;
        const char* byTimer3;  // nullptr: left as it was
    };
    // Timer2Timer shows a total of 10 up to a count of 10 and 20 beyond it, even at 30.
    // Timer3Timer writes only from 20 on, with a total of 30 from 21.
    const Case cases[] = {
        {0, "00/10", nullptr},  {9, "09/10", nullptr},  {10, "10/10", nullptr}, {11, "11/20", nullptr},
        {19, "19/20", nullptr}, {20, "20/20", "20/20"}, {21, "21/20", "21/30"}, {30, "30/20", "30/30"},
    };
    for (const Case& c : cases) {
        VirtualHost host;
        TForm1& form = host.form();
        form.counters.HippieCount = c.count;
        form.Timer2Timer();
        EXPECT_EQ(form.text(E::Label7), c.byTimer2) << c.count;
        // A marker no refresh writes, so a label left alone can be told from one rewritten.
        form.setText(E::Label7, "before");
        form.Timer3Timer();
        EXPECT_EQ(form.text(E::Label7), c.byTimer3 ? c.byTimer3 : "before") << c.count;
    }
}

TEST(Timers, switchingToTheCurrentStateChangesNothingAndTimer1IsNeverBacked) {
    VirtualHost host;
    TForm1& form = host.form();
    form.setTimerEnabled(TimerId::Timer1, true);
    EXPECT_TRUE(form.timerEnabled(TimerId::Timer1));
    EXPECT_FALSE(form.timerBacked(TimerId::Timer1));

    int ticks = 0;
    form.counters.Snowballs = 100;
    form.setTimerEnabled(TimerId::Timer2, true);
    host.at(5, [&] {
        form.setTimerEnabled(TimerId::Timer2, true);
        ++ticks;
    });
    host.runUntil(10);
    EXPECT_TRUE(form.timerBacked(TimerId::Timer2));
    EXPECT_EQ(form.text(E::Label2), "100");
    form.setTimerEnabled(TimerId::Timer2, false);
    // Changed only after the timer is off: a tick still delivered would turn the label to 42.
    form.counters.Snowballs = 42;
    host.runUntil(20);
    EXPECT_FALSE(form.timerBacked(TimerId::Timer2));
    EXPECT_EQ(form.text(E::Label2), "100");
    // Proves that the callback at 5, with its repeated switching on, really ran.
    EXPECT_EQ(ticks, 1);
}
