// Keys that a screen reader's bridge holds back and hands on as copies get
// back the moments the window system gave them.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include "qt/key_moments.h"

namespace {

using Stroke = KeyMoments::Stroke;

constexpr uint32_t kReturn = 36;
constexpr uint32_t kInsert = 118;

const Stroke kReturnDown{true, kReturn, false};
const Stroke kReturnUp{false, kReturn, false};
const Stroke kReturnRepeatUp{false, kReturn, true};
const Stroke kReturnRepeatDown{true, kReturn, true};
const Stroke kInsertDown{true, kInsert, false};

struct Noted {
    Stroke stroke;
    uint32_t moment;
    uint64_t atMs;
};

struct Copy {
    Stroke stroke;
    uint64_t atMs;
    std::optional<uint32_t> moment;
};

struct MomentsCase {
    std::string name;
    std::vector<Noted> noted;
    std::vector<Copy> copies;
};

void PrintTo(const MomentsCase& c, std::ostream* os) { *os << c.name; }

class KeyMomentsTest : public ::testing::TestWithParam<MomentsCase> {};

TEST_P(KeyMomentsTest, eachCopyTakesTheMomentOfItsOwnStroke) {
    KeyMoments moments;
    for (const Noted& n : GetParam().noted) moments.note(n.stroke, n.moment, n.atMs);
    for (size_t i = 0; i < GetParam().copies.size(); ++i) {
        const Copy& copy = GetParam().copies[i];
        EXPECT_EQ(moments.takeFor(copy.stroke, copy.atMs), copy.moment) << "copy " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMomentsTest,
    ::testing::Values(
        MomentsCase{"aPressAndItsRelease",
                    {{kReturnDown, 1000, 0}, {kReturnUp, 1080, 80}},
                    {{kReturnDown, 60, 1000}, {kReturnUp, 140, 1080}}},
        // The window system repeats a held key as a release and a press of
        // one moment; the game tells the repeat by that.
        MomentsCase{"aHeldKeyRepeatsAtOneMoment",
                    {{kReturnDown, 1000, 0}, {kReturnRepeatUp, 1660, 660}, {kReturnRepeatDown, 1660, 660},
                     {kReturnUp, 1700, 700}},
                    {{kReturnDown, 900, 1000}, {kReturnRepeatUp, 910, 1660}, {kReturnRepeatDown, 910, 1660},
                     {kReturnUp, 920, 1700}}},
        MomentsCase{"theSameKeyTwiceInARowInOrder",
                    {{kReturnDown, 1000, 0}, {kReturnUp, 1030, 30}, {kReturnDown, 1060, 60}},
                    {{kReturnDown, 100, 1000}, {kReturnUp, 100, 1030}, {kReturnDown, 100, 1060}}},
        // The reader keeps its own commands: nothing comes back for them,
        // and a key it let pass after them is not mistaken for them.
        MomentsCase{"keysTheReaderKeptArePassedOver",
                    {{kInsertDown, 1000, 0}, {kReturnDown, 1010, 10}},
                    {{kReturnDown, 50, 1010}, {kInsertDown, 60, std::nullopt}}},
        MomentsCase{"aCopyWithoutAnOriginalHasNoMoment", {}, {{kReturnDown, 10, std::nullopt}}},
        MomentsCase{"anOriginalFromLongBeforeIsNoLongerTrusted",
                    {{kReturnDown, 1000, 0}},
                    {{kReturnDown, 2500, std::nullopt}}}),
    [](const ::testing::TestParamInfo<MomentsCase>& info) { return info.param.name; });

// A window's keys, with the moments they came with.
class KeyLog : public QWidget {
public:
    std::vector<std::pair<QEvent::Type, quint64>> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.emplace_back(event->type(), event->timestamp()); }
    void keyReleaseEvent(QKeyEvent* event) override { keys.emplace_back(event->type(), event->timestamp()); }
};

// Takes every key the window system gives, as a reader's bridge does, and
// later hands on copies made as the bridge makes them, without the keys the
// reader keeps.
class ReaderBridge : public QObject {
public:
    ReaderBridge() { qApp->installEventFilter(this); }
    ~ReaderBridge() override {
        qApp->removeEventFilter(this);
        for (auto& [target, copy] : held_) delete copy;
    }

    void handOnAllBut(int keptScanCode) {
        for (auto& [target, copy] : held_) {
            if (static_cast<int>(copy->nativeScanCode()) == keptScanCode || !target)
                delete copy;
            else
                QCoreApplication::postEvent(target, copy);
        }
        held_.clear();
        QCoreApplication::processEvents();
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!event->spontaneous() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        held_.emplace_back(target, new QKeyEvent(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                                 key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                                 key->isAutoRepeat(), key->count()));
        return true;
    }

private:
    std::vector<std::pair<QPointer<QObject>, QKeyEvent*>> held_;
};

// A key as the window system gives it to the window.
void giveKey(QWidget& window, QEvent::Type type, int key, uint32_t scanCode, bool autoRepeat, quint64 moment) {
    QKeyEvent event(type, key, Qt::NoModifier, scanCode, 0, 0, QString(), autoRepeat);
    event.setTimestamp(moment);
    // Sending would mark it as the program's own.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window.windowHandle(), &event);
}

TEST(ReaderHandOn, aHeldReturnComesBackWithTheMomentsTheWindowSystemGave) {
    KeyLog window;
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    window.activateWindow();
    window.setFocus();
    for (int i = 0; i < 100 && !window.hasFocus(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(window.hasFocus());

    ReaderBridge bridge;
    giveKey(window, QEvent::KeyPress, Qt::Key_Return, kReturn, false, 1000);
    giveKey(window, QEvent::KeyPress, Qt::Key_Insert, kInsert, false, 1200);
    giveKey(window, QEvent::KeyRelease, Qt::Key_Return, kReturn, true, 1660);
    giveKey(window, QEvent::KeyPress, Qt::Key_Return, kReturn, true, 1660);
    giveKey(window, QEvent::KeyRelease, Qt::Key_Return, kReturn, false, 1700);
    ASSERT_TRUE(window.keys.empty()) << "the bridge holds every key back";
    bridge.handOnAllBut(kInsert);

    const std::vector<std::pair<QEvent::Type, quint64>> expected{
        {QEvent::KeyPress, 1000}, {QEvent::KeyRelease, 1660}, {QEvent::KeyPress, 1660}, {QEvent::KeyRelease, 1700}};
    EXPECT_EQ(window.keys, expected);

    // A copy that no key the window system gave stands for stays as it is.
    QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier,
                                                                     kReturn, 0, 0, QString()));
    QCoreApplication::processEvents();
    ASSERT_EQ(window.keys.size(), 5u);
    EXPECT_EQ(window.keys.back().second, 0u);
}

}  // namespace
