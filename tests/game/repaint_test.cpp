/*
 * Checks which rectangles a form asks to have redrawn, and when. Each test makes a VirtualHost,
 * drains what start-up left behind, changes an element and reads host.invalidated after one more
 * dispatch. The drain has to come first, because start-up rectangles would otherwise mix with
 * those of the change under test.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/virtual_host.h"

using E = Element;

namespace {

std::vector<Rect> flushAndTakeInvalidated(VirtualHost& host) {
    // Entries recorded before this dispatch are dropped, so the result holds only what the
    // dispatch itself adds.
    host.invalidated.clear();
    host.dispatchPendingEvents();
    return std::exchange(host.invalidated, {});
}

}  // namespace

TEST(Repaint, changesAreDrawnAtTheNextDispatchNotInsideTheHandler) {
    VirtualHost host;
    TForm1& form = host.form();
    flushAndTakeInvalidated(host);
    form.hide(E::Label3);
    EXPECT_TRUE(host.invalidated.empty());
    EXPECT_EQ(flushAndTakeInvalidated(host), std::vector<Rect>{form.rect(E::Label3)});
}

TEST(Repaint, settingALabelToTheTextItShowsMarksNothing) {
    VirtualHost host;
    TForm1& form = host.form();
    flushAndTakeInvalidated(host);
    form.setText(E::Label8, "START!");
    EXPECT_TRUE(flushAndTakeInvalidated(host).empty());
    // The score refresh sets "00" then "000" within one tick for a score of 0.
    form.show(E::Label1);
    flushAndTakeInvalidated(host);
    // Label1 was drawn by the flush above, so a mark on it now would come from this tick.
    form.Timer2Timer();
    const auto marked = flushAndTakeInvalidated(host);
    for (const Rect& r : marked) EXPECT_NE(r, form.rect(E::Label1));
}

TEST(Repaint, aLabelRefitsAtOnceAndMarksItsOldAndNewBoxes) {
    VirtualHost host;
    TForm1& form = host.form();
    flushAndTakeInvalidated(host);
    const Rect before = form.rect(E::Label4);
    EXPECT_EQ(before.height, 45);
    EXPECT_GT(before.width, 0) << "an empty label is one space wide";
    form.setText(E::Label4, "YOUR SCORE: 120!");
    const Rect after = form.rect(E::Label4);
    EXPECT_GT(after.width, before.width);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(flushAndTakeInvalidated(host), (std::vector<Rect>{before, after}));
    form.setText(E::Label4, "");
    EXPECT_EQ(form.rect(E::Label4), before);
    form.setText(E::Label4, "one\r\ntwo\r\nthree");
    // Three lines separated by CRLF, at 45 pixels each, give 135.
    EXPECT_EQ(form.rect(E::Label4).height, 3 * 45);
}

TEST(Repaint, hiddenElementsChangeTextWithoutMarkingAnything) {
    VirtualHost host;
    TForm1& form = host.form();
    flushAndTakeInvalidated(host);
    // Neither Label7 nor HB2 is on the title screen, which is still showing.
    form.setText(E::Label7, "12/20");
    form.setEnabled(E::HB2, true);
    EXPECT_TRUE(flushAndTakeInvalidated(host).empty());
}
