/*
 * Drives a Shell through its event loop: the tests queue handlers on timers, block in runEventLoop
 * until one calls requestEnd, then check what the handlers recorded. A handler that dispatches,
 * waits or shows a box lets others run before it returns, and much of what is checked is that
 * order. Handlers capture locals by reference, so the loop must return before those go out of
 * scope.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "qt/shell.h"
#include "game/delay.h"
#include "game/form.h"
#include "saving/shared_score_store.h"
#include "tests/support/stub_view.h"

namespace {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    int buttons;
    // Empty until the tick after the box was first seen, so it also marks a box still waiting for
    // its second look.
    QString snowballsShownWhileUp;
};

}  // namespace

TEST(Shell, anEndRequestTakenInsideANestedDispatchEndsTheLoopOnlyAfterTheHandlerReturns) {
    Shell shell("flurrybash");
    std::vector<std::string> steps;
    QTimer::singleShot(0, [&] {
        shell.requestEnd();
        // The other zero timer is already queued, so these passes run it while this handler is
        // still on the stack; its step therefore comes first in the expected list.
        for (int i = 0; i < 5; ++i) shell.dispatchPendingEvents();
        steps.push_back(shell.endRequested() ? "recorded inside the handler" : "not recorded");
        steps.push_back("handler returns");
    });
    QTimer::singleShot(0, [&] { steps.push_back("other event, dispatched by the nested pass"); });
    shell.runEventLoop();
    EXPECT_EQ(steps, (std::vector<std::string>{"other event, dispatched by the nested pass",
                                               "recorded inside the handler", "handler returns"}));
}

TEST(Shell, aFailureInAHandlerShowsOneBoxWhileTimersTickAndDispatchGoesOn) {
    Shell shell("flurrybash");
    StubView view;
    SharedScoreStore scores(shell, kNoScoreFile, "");
    TForm1 form(shell, view, scores);
    shell.setForm(&form);
    form.create();
    form.setTimerEnabled(TimerId::Timer2, true);

    std::vector<SeenBox> boxes;
    QTimer closer;
    closer.setInterval(30);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Each box takes two ticks: the first records it and throws, the next reads Label2 and
        // closes it. A second box would start a new entry here and fail the size check.
        if (boxes.empty() || !boxes.back().snowballsShownWhileUp.isEmpty()) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon(),
                             static_cast<int>(box->buttons().size()), {}});
            // Called on the form directly, because a modal box keeps real mouse input from other
            // windows.
            form.mousePress(600, 300);  // a throw, dispatched while the box is up
            form.mouseRelease(600, 300);
            return;
        }
        boxes.back().snowballsShownWhileUp = QString::fromStdString(form.text(Element::Label2));
        box->accept();
    });
    closer.start();

    bool nextDispatched = false;
    QTimer::singleShot(0, [&] {
        form.mousePress(400, 470);  // HIGHSCORES
        form.mouseRelease(400, 470);
    });
    QTimer::singleShot(0, [&] {
        nextDispatched = true;
        shell.requestEnd();
    });
    shell.runEventLoop();

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "flurrybash");
    EXPECT_EQ(boxes[0].text, "Invalid filename.");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].buttons, 1);
    EXPECT_EQ(boxes[0].snowballsShownWhileUp, "-1");
    EXPECT_TRUE(nextDispatched);
    EXPECT_FALSE(form.visible(Element::Label3)) << "what the handler did before failing stays done";
}

TEST(Shell, idleLoopSleepsAndDispatchNeverBlocks) {
    Shell shell("flurrybash");
    const uint32_t before = shell.tickCount();
    shell.dispatchPendingEvents();
    EXPECT_LT(shell.tickCount() - before, 50u);

    // clock() counts processor time, not wall time: a loop that polled through the 400 ms would
    // use about 0.4 s.
    const clock_t cpuBefore = clock();
    QTimer::singleShot(400, [&] { shell.requestEnd(); });
    shell.runEventLoop();
    const double cpuSeconds = static_cast<double>(clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_GE(shell.tickCount() - before, 390u);
    EXPECT_LT(cpuSeconds, 0.2);
}

TEST(Shell, anOuterWaitEndsAtItsOwnDeadlineOrWhenTheWaitNestedInItReturns) {
    struct Case {
        int innerStartMs;
        uint32_t outerEndsAboutMs;
    };
    // An inner wait from 100 to 300 ms is over long before the outer deadline, so the outer ends
    // at 1800. One from 1700 to 1900 is still on the stack at 1800, so the outer can return only
    // at 1900.
    for (const Case c : {Case{100, 1800}, Case{1700, 1900}}) {
        Shell shell("flurrybash");
        uint32_t outerTook = 0;
        QTimer::singleShot(0, [&] {
            const uint32_t start = shell.tickCount();
            QTimer::singleShot(c.innerStartMs, [&] { Delay(shell, 200); });
            Delay(shell, 1800);
            outerTook = shell.tickCount() - start;
            shell.requestEnd();
        });
        shell.runEventLoop();
        EXPECT_GE(outerTook, c.outerEndsAboutMs) << c.innerStartMs;
        EXPECT_LT(outerTook, c.outerEndsAboutMs + 300) << c.innerStartMs;
    }
}
