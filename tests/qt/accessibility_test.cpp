// Reads and presses the painted window through the toolkit's accessibility
// interfaces, as a screen reader or a desktop test tool would.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "game/form.h"
#include "qt/form_accessibility.h"
#include "qt/form_widget.h"
#include "qt/jpeg_kind.h"
#include "qt/list_box_view.h"
#include "qt/pictures.h"
#include "qt/shell.h"
#include "saving/shared_score_store.h"
#include "tests/support/stub_view.h"
#include "tests/game/game_test_support.h"
#include "tests/qt/text_reader_checks.h"
#include "tests/support/virtual_host.h"

using E = Element;

namespace {

const PictureKinds& kinds() {
    static PictureKinds kinds = [] {
        PictureKinds k;
        addJpegKind(k, JpegDepth::Rgb24);
        return k;
    }();
    return kinds;
}

QAccessibleInterface* accessibleOf(QWidget& widget) { return QAccessible::queryAccessibleInterface(&widget); }

// The painted elements among the window's accessible children: the ones that
// are no widget of their own.
std::vector<QAccessibleInterface*> paintedChildren(QWidget& widget) {
    std::vector<QAccessibleInterface*> found;
    QAccessibleInterface* window = accessibleOf(widget);
    for (int i = 0; i < window->childCount(); ++i)
        if (QAccessibleInterface* child = window->child(i); child && !child->object()) found.push_back(child);
    return found;
}

QAccessibleInterface* childNamed(QWidget& widget, const QString& name, QAccessible::Role role) {
    QAccessibleInterface* match = nullptr;
    QAccessibleInterface* window = accessibleOf(widget);
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        if (child->role() != role || child->text(QAccessible::Name) != name) continue;
        EXPECT_EQ(match, nullptr) << "two children named " << name.toStdString();
        match = child;
    }
    return match;
}

bool showing(QAccessibleInterface* iface) { return !iface->state().invisible; }

void press(QAccessibleInterface* iface) {
    ASSERT_NE(iface->actionInterface(), nullptr) << iface->text(QAccessible::Name).toStdString();
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

// Delivers what a Press posted, as the event loop would.
void dispatchPosted() { QCoreApplication::sendPostedEvents(); }

// The real window on the real shell, shown offscreen; the window is the
// model's view, so its flushes reach assistive technology.
struct LiveWindow {
    explicit LiveWindow(bool firstFrame = true) {
        widget = std::make_unique<FormWidget>(pictures, shell);
        form = std::make_unique<TForm1>(shell, *widget, scores);
        widget->attach(*form);
        shell.setForm(form.get());
        form->create();
        widget->show();
        form->flushRepaints();
        if (!firstFrame) return;
        // Painted, and what waits for the first frame done, as on a screen;
        // nothing else that is waiting, such as the window's activation.
        widget->grab();
        QCoreApplication::sendPostedEvents(widget.get(), QEvent::MetaCall);
    }
    ~LiveWindow() {
        widget.reset();
        shell.setForm(nullptr);
    }

    Shell shell{"flurrybash"};
    SharedScoreStore scores{shell, kNoScoreFile, ""};
    PictureStore pictures{kinds(), FLURRYBASH_ASSET_DIR};
    std::unique_ptr<FormWidget> widget;
    std::unique_ptr<TForm1> form;
};

// The window over a game that runs on the virtual clock; the accessible
// objects read and press that game.
struct WindowOnVirtualClock {
    WindowOnVirtualClock() : widget(pictures, host) {
        widget.attach(host.form());
        widget.show();
    }

    VirtualHost host;
    PictureStore pictures{kinds(), FLURRYBASH_ASSET_DIR};
    FormWidget widget;
};

// Makes the window the active one, as a window manager does when it opens,
// and delivers what follows from that.
void activate(QWidget& widget) {
    widget.activateWindow();
    for (int i = 0; i < 100 && !widget.isActiveWindow(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    ASSERT_TRUE(widget.isActiveWindow());
}

QRect onScreen(const QWidget& widget, const Rect& r) {
    const QRect box = QRect(r.left, r.top, r.width, r.height).intersected(widget.rect());
    return {widget.mapToGlobal(box.topLeft()), box.size()};
}

const char* const kStory =
    "Frostvale has been infested with parasites: Hippies!\n"
    "And they are everywhere! they want to save the earth\n"
    "but all they do is smoke pot and smell funny. You have\n"
    "been fighting hippies al your life and its up to you to\n"
    "save the town!";

}  // namespace

TEST(Accessibility, theTitleScreenReadsAsTheWindowDrawsIt) {
    LiveWindow window;
    struct Case {
        const char* name;
        QAccessible::Role role;
        Element element;
        bool showing;
    };
    const Case cases[] = {
        {"FLURRYBASH", QAccessible::StaticText, E::Label3, true},
        {kStory, QAccessible::StaticText, E::Label5, true},
        {"START!", QAccessible::Button, E::Label8, true},
        {"EXIT", QAccessible::Button, E::Label9, true},
        {"HIGHSCORES", QAccessible::Button, E::Label15, true},
        {"HIGHSCORES", QAccessible::StaticText, E::Label13, false},
        {"SELECT YOUR PLAYER", QAccessible::StaticText, E::Label14, false},
        {"SAVE SCORE", QAccessible::Button, E::Label10, false},
        {"000", QAccessible::StaticText, E::Label1, false},
        {"cp", QAccessible::Button, E::cp, false},
        {"rc", QAccessible::Button, E::rc, false},
        // A spot is there only while a hippie is up at it.
        {"Lower left", QAccessible::Button, E::HB1, false},
        {"Upper left", QAccessible::Button, E::HB2, false},
        {"Middle", QAccessible::Button, E::HB3, false},
        {"Hippie at the lower left", QAccessible::Graphic, E::H1, false},
        {"Snowy town", QAccessible::Graphic, E::A2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(specOf(c.element).name);
        QAccessibleInterface* child = childNamed(*window.widget, QString::fromLatin1(c.name), c.role);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(showing(child), c.showing);
        EXPECT_EQ(child->rect(), onScreen(*window.widget, window.form->rect(c.element)));
        EXPECT_EQ(child->state().disabled, !window.form->enabled(c.element));
        EXPECT_EQ(child->parent(), accessibleOf(*window.widget));
        if (c.role == QAccessible::Button)
            EXPECT_EQ(child->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        else
            EXPECT_EQ(child->actionInterface(), nullptr);
    }
    for (const char* field : {"Player name", "High scores"}) {
        QAccessibleInterface* native = nullptr;
        QAccessibleInterface* windowIface = accessibleOf(*window.widget);
        for (int i = 0; i < windowIface->childCount(); ++i)
            if (windowIface->child(i)->object() && windowIface->child(i)->text(QAccessible::Name) == field)
                native = windowIface->child(i);
        ASSERT_NE(native, nullptr) << field;
        EXPECT_FALSE(showing(native)) << field;
    }
}

// The edit field and the list box are made once the first frame is on
// screen, hidden; a game that needs one before then has it made at once,
// with the game's text and visibility.
TEST(Accessibility, theNativeControlsComeAfterTheFirstFrameOrWhenTheGameNeedsOne) {
    {
        LiveWindow window(false);
        EXPECT_EQ(window.widget->findChild<QLineEdit*>(), nullptr) << "made before the first frame";
        window.form->show(E::Edit1);
        window.form->flushRepaints();
        auto* field = window.widget->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isVisible());
        EXPECT_EQ(field->text(), QStringLiteral("Player Name"));
        EXPECT_NE(childNamed(*window.widget, QStringLiteral("Player name"), QAccessible::EditableText), nullptr);
    }
    LiveWindow window;
    auto* field = window.widget->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr) << "not made after the first frame";
    EXPECT_FALSE(field->isVisible());
    // The list box declares no meta-object of its own: found by its type.
    ListBoxView* list = nullptr;
    for (QWidget* child : window.widget->findChildren<QWidget*>())
        if (auto* view = dynamic_cast<ListBoxView*>(child)) list = view;
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isVisible());
}

TEST(Accessibility, everyChildKnowsItsPlaceAmongTheWindowsChildren) {
    LiveWindow window;
    QAccessibleInterface* windowIface = accessibleOf(*window.widget);
    ASSERT_GT(windowIface->childCount(), 2);
    for (int i = 0; i < windowIface->childCount(); ++i) {
        QAccessibleInterface* child = windowIface->child(i);
        ASSERT_NE(child, nullptr) << i;
        EXPECT_EQ(windowIface->indexOfChild(child), i) << child->text(QAccessible::Name).toStdString();
        EXPECT_NE(QAccessible::uniqueId(child), 0u);
    }
    EXPECT_EQ(windowIface->child(windowIface->childCount()), nullptr);
}

// What a reader finds at a point must be what a click there reaches.
TEST(Accessibility, theChildAtTheCentreOfEachShowingCommandIsTheElementAClickThereReaches) {
    LiveWindow window;
    QAccessibleInterface* windowIface = accessibleOf(*window.widget);
    int commands = 0;
    for (QAccessibleInterface* child : paintedChildren(*window.widget)) {
        if (child->role() != QAccessible::Button || !showing(child) || child->state().disabled) continue;
        ++commands;
        const QPoint centre = child->rect().center();
        EXPECT_EQ(windowIface->childAt(centre.x(), centre.y()), child) << child->text(QAccessible::Name).toStdString();
        const QPoint inClient = window.widget->mapFromGlobal(centre);
        const std::optional<Element> target = window.form->targetAt(inClient.x(), inClient.y());
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(QString::fromStdString(window.form->text(*target)), child->text(QAccessible::Name));
    }
    EXPECT_EQ(commands, 3) << "START!, EXIT and HIGHSCORES";
}

TEST(Accessibility, pressOnStartLeadsToPlayerSelect) {
    LiveWindow window;
    press(childNamed(*window.widget, "START!", QAccessible::Button));
    EXPECT_TRUE(window.form->visible(E::Label8)) << "the handler runs from the event loop, not inside the call";
    dispatchPosted();
    window.form->flushRepaints();
    EXPECT_FALSE(showing(childNamed(*window.widget, "START!", QAccessible::Button)));
    EXPECT_FALSE(showing(childNamed(*window.widget, "FLURRYBASH", QAccessible::StaticText)));
    EXPECT_TRUE(showing(childNamed(*window.widget, "SELECT YOUR PLAYER", QAccessible::StaticText)));
    EXPECT_TRUE(showing(childNamed(*window.widget, "cp", QAccessible::Button)));
    EXPECT_TRUE(showing(childNamed(*window.widget, "rc", QAccessible::Button)));
}

TEST(Accessibility, pressReachesOnlyWhatAClickCouldReach) {
    struct Case {
        const char* name;
        bool modalBoxUp;
    };
    const Case cases[] = {
        {"cp", false},          // hidden on the title screen
        {"SAVE SCORE", false},  // hidden on the title screen
        {"Lower left", false},  // a hit zone with no hippie up is disabled
        {"START!", true},       // a failure box keeps clicks off the window
    };
    for (const Case& c : cases) {
        WindowOnVirtualClock window;
        TForm1& form = window.host.form();
        const GameCounters before = form.counters;
        QMessageBox box(QMessageBox::Critical, "flurrybash", "File not found");
        box.setWindowModality(Qt::ApplicationModal);
        if (c.modalBoxUp) box.show();
        press(childNamed(window.widget, c.name, QAccessible::Button));
        dispatchPosted();
        box.hide();
        EXPECT_EQ(form.counters.Snowballs, before.Snowballs) << c.name;
        EXPECT_FALSE(form.visible(E::splash1)) << c.name;
        EXPECT_FALSE(form.visible(E::Label14)) << c.name;
        EXPECT_TRUE(form.visible(E::Label8)) << c.name;
        EXPECT_TRUE(window.host.failureBoxes.empty()) << c.name;
    }
}

// What a reader may review is what the window draws, all through a game on
// the virtual clock: every showing child is a drawn element, and a spot shows
// only while its hippie is up and a click at its middle would hit it; each of
// the thirty hippies shows its spot once.
TEST(Accessibility, theTreeShowsOnlyWhatIsDrawnAllThroughAGame) {
    WindowOnVirtualClock window;
    TForm1& form = window.host.form();
    struct Spot {
        const char* name;
        Element zone;
        Element hippie;
    };
    const Spot spots[] = {{"Lower left", E::HB1, E::H1}, {"Upper left", E::HB2, E::h2}, {"Middle", E::HB3, E::h3}};
    int spotsShownOnTitle = -1;
    int risings = 0;
    std::vector<std::string> faults;
    std::vector<bool> wasShowing(3, false);
    const auto review = [&](uint64_t ms) {
        const std::vector<QAccessibleInterface*> children = paintedChildren(window.widget);
        int shownSpots = 0;
        for (size_t i = 0; i < 3; ++i) {
            const Spot& spot = spots[i];
            QAccessibleInterface* child = childNamed(window.widget, spot.name, QAccessible::Button);
            const bool shown = child && showing(child);
            const Rect r = form.rect(spot.zone);
            const bool hittable = form.visible(spot.hippie) && form.targetAt(r.left + r.width / 2, r.top + r.height / 2) == spot.zone;
            if (shown && !hittable) faults.push_back(std::to_string(ms) + " ms: " + spot.name + " shows with no hippie to hit");
            if (shown && !wasShowing[i]) ++risings;
            wasShowing[i] = shown;
            shownSpots += shown;
        }
        for (QAccessibleInterface* child : children) {
            if (!showing(child) || child->role() == QAccessible::Button) continue;
            bool drawn = false;
            for (const ElementSpec& row : kElements)
                if (child->text(QAccessible::Name) ==
                        QString::fromStdString(form.text(row.element)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) ||
                    (row.access.name && child->text(QAccessible::Name) == QLatin1String(row.access.name)))
                    drawn = drawn || form.visible(row.element);
            if (!drawn) faults.push_back(std::to_string(ms) + " ms: " + child->text(QAccessible::Name).toStdString() + " shows undrawn");
        }
        return shownSpots;
    };
    window.host.at(20, [&] { spotsShownOnTitle = review(20); });
    window.host.clickAt(50, E::Label8);
    window.host.clickAt(100, E::cp);
    for (uint64_t ms = 110; ms < 100 + kGameLengthCp; ms += 10) window.host.at(ms, [&, ms] { review(ms); });
    window.host.runUntilIdle();
    EXPECT_EQ(spotsShownOnTitle, 0) << "the title screen has no hippie";
    EXPECT_EQ(risings, 30) << "one spot for each hippie";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << (faults.empty() ? "" : faults.front());
}

TEST(Accessibility, pressOnAHitZoneWhileItsHippieIsUpScores) {
    WindowOnVirtualClock window;
    TForm1& form = window.host.form();
    // cp's first hippie comes up at the lower left 3700 ms after the click on the card.
    window.host.clickAt(50, E::Label8);
    window.host.clickAt(100, E::cp);
    const uint64_t show = 100 + 3700;
    bool enabledWhenPressed = false;
    bool hippieShowing = false;
    std::string scoreBefore;
    window.host.at(show + 100, [&] {
        QAccessibleInterface* zone = childNamed(window.widget, "Lower left", QAccessible::Button);
        hippieShowing = showing(childNamed(window.widget, "Hippie at the lower left", QAccessible::Graphic));
        enabledWhenPressed = !zone->state().disabled;
        scoreBefore = form.text(E::Label1);
        press(zone);
        dispatchPosted();
    });
    bool newScoreReadable = false;
    GameCounters counters;
    window.host.at(show + 600, [&] {
        QAccessibleInterface* score = childNamed(window.widget, "010", QAccessible::StaticText);
        newScoreReadable = score && showing(score);
        counters = form.counters;
    });
    window.host.runUntil(show + 700);
    EXPECT_TRUE(hippieShowing);
    EXPECT_TRUE(enabledWhenPressed);
    EXPECT_EQ(scoreBefore, "000");
    EXPECT_TRUE(newScoreReadable);
    EXPECT_EQ(counters.Score, 10);
    EXPECT_EQ(counters.Snowballs, 99);
}

TEST(Accessibility, aFailureInAPressedCommandIsReportedAsAClicksIs) {
    std::vector<std::vector<std::string>> boxes;
    for (bool byPress : {false, true}) {
        WindowOnVirtualClock window;
        window.host.useScoreFile(kNoScoreFile);
        if (byPress) {
            press(childNamed(window.widget, "HIGHSCORES", QAccessible::Button));
            dispatchPosted();
        } else {
            window.host.clickAt(10, E::Label15);
            window.host.runUntilIdle();
        }
        boxes.push_back(window.host.failureBoxes);
    }
    ASSERT_EQ(boxes[0].size(), 1u);
    EXPECT_EQ(boxes[1], boxes[0]);
}

namespace {

struct Heard {
    QString name;
    QAccessible::Event type;
    bool operator==(const Heard&) const = default;
};

std::vector<Heard>* heardEvents = nullptr;

// Heard of the painted children, and of the window only that it is active.
void hear(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!heardEvents || !iface) return;
    const bool windowActive = event->type() == QAccessible::StateChanged &&
                              static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active;
    if (!iface->object() || windowActive) heardEvents->push_back({iface->text(QAccessible::Name), event->type()});
}

// Listens as assistive technology would while it lives.
class Listener {
public:
    Listener() {
        heardEvents = &heard;
        redirectAnnouncements(hear);
    }
    ~Listener() {
        redirectAnnouncements(nullptr);
        heardEvents = nullptr;
    }
    // What was heard about what is drawn, leaving out where the focus went.
    std::vector<Heard> drawn() const {
        std::vector<Heard> news;
        for (const Heard& h : heard)
            if (h.type != QAccessible::Focus) news.push_back(h);
        return news;
    }
    std::vector<Heard> heard;
};

void PrintTo(const Heard& h, std::ostream* os) { *os << h.name.toStdString() << " (event " << h.type << ")"; }

}  // namespace

TEST(Accessibility, onlyRealChangesOfWhatIsDrawnAreAnnounced) {
    using Change = std::function<void(TForm1&)>;
    struct Case {
        const char* what;
        Change before;
        Change change;
        std::vector<Heard> expected;
    };
    const Change nothing = [](TForm1&) {};
    const Change headUpDisplayShown = [](TForm1& f) {
        for (Element e : {E::A1, E::Label1, E::Label2, E::Label7}) f.show(e);
    };
    const Case cases[] = {
        {"a counter comes into view", nothing, [](TForm1& f) { f.show(E::Label1); },
         {{"000", QAccessible::ObjectShow}}},
        {"a new score, set twice", headUpDisplayShown,
         [](TForm1& f) {
             f.setText(E::Label1, "010");
             f.setText(E::Label1, "010");
         },
         {{"010", QAccessible::NameChanged}}},
        {"a score set and set back before the repaint", headUpDisplayShown,
         [](TForm1& f) {
             f.setText(E::Label1, "020");
             f.setText(E::Label1, "000");
         },
         {}},
        {"a hundred refreshes with nothing new",
         [&](TForm1& f) {
             headUpDisplayShown(f);
             f.Timer2Timer();
         },
         [](TForm1& f) {
             for (int i = 0; i < 100; ++i) f.Timer2Timer();
         },
         {}},
        {"a hidden label's text", nothing, [](TForm1& f) { f.setText(E::Label6, "LAST ROUND"); }, {}},
        {"a command goes away", nothing, [](TForm1& f) { f.hide(E::Label8); },
         {{"START!", QAccessible::ObjectHide}}},
        {"a hippie comes up", nothing,
         [](TForm1& f) {
             f.show(E::H1);
             f.setEnabled(E::HB1, true);
         },
         {{"Hippie at the lower left", QAccessible::ObjectShow},
          {"Lower left", QAccessible::ObjectShow},
          {"Lower left", QAccessible::StateChanged}}},
        {"a hippie goes down",
         [](TForm1& f) {
             f.show(E::H1);
             f.setEnabled(E::HB1, true);
         },
         [](TForm1& f) {
             f.hide(E::H1);
             f.setEnabled(E::HB1, false);
         },
         {{"Hippie at the lower left", QAccessible::ObjectHide},
          {"Lower left", QAccessible::ObjectHide},
          {"Lower left", QAccessible::StateChanged}}},
    };
    for (const Case& c : cases) {
        LiveWindow window;
        Listener listener;
        paintedChildren(*window.widget);  // a reader reads the tree first
        c.before(*window.form);
        window.form->flushRepaints();
        listener.heard.clear();
        c.change(*window.form);
        EXPECT_TRUE(listener.heard.empty()) << c.what << ": nothing is announced before the repaint";
        window.form->flushRepaints();
        EXPECT_EQ(listener.drawn(), c.expected) << c.what;
    }
}

// A reader keeps the names it has read, also those of objects it could not
// see then: a heading whose text is new since is told by name, the label's
// and then its notice's, before the notice shows and is read out.
TEST(Accessibility, aHeadingsNewTextIsToldBeforeItsNoticeShows) {
    struct Case {
        const char* what;
        std::function<void(TForm1&)> before;
        std::function<void(TForm1&)> change;
        std::vector<Heard> expected;
    };
    const QString score = "YOUR SCORE: 120!";
    const QString banner = "LAST ROUND";
    const Case cases[] = {
        {"the score written into the result screen's heading, shown all along but empty",
         [](TForm1&) {}, [&](TForm1& f) { f.setText(E::Label4, score.toStdString()); },
         {{score, QAccessible::NameChanged}, {score, QAccessible::NameChanged}, {score, QAccessible::ObjectShow}}},
        {"a banner given its text while hidden, then shown",
         [&](TForm1& f) { f.setText(E::Label6, banner.toStdString()); }, [](TForm1& f) { f.show(E::Label6); },
         {{banner, QAccessible::NameChanged},
          {banner, QAccessible::ObjectShow},
          {banner, QAccessible::NameChanged},
          {banner, QAccessible::ObjectShow}}},
    };
    for (const Case& c : cases) {
        LiveWindow window;
        Listener listener;
        paintedChildren(*window.widget);  // a reader reads the tree first
        c.before(*window.form);
        window.form->flushRepaints();
        listener.heard.clear();
        c.change(*window.form);
        window.form->flushRepaints();
        EXPECT_EQ(listener.drawn(), c.expected) << c.what;
        QAccessibleInterface* notice = childNamed(*window.widget, c.expected.back().name, QAccessible::Notification);
        EXPECT_NE(notice, nullptr) << c.what;
    }
}

TEST(Accessibility, noNewsIsSentBeforeAReaderHasAskedForTheWindowsChildren) {
    LiveWindow window;
    Listener listener;
    window.form->hide(E::Label8);
    window.form->flushRepaints();
    EXPECT_TRUE(listener.drawn().empty());
    paintedChildren(*window.widget);
    window.form->show(E::Label8);
    window.form->flushRepaints();
    EXPECT_EQ(listener.drawn(), (std::vector<Heard>{{"START!", QAccessible::ObjectShow}}));
}

// What a screen reader that keeps running acts on: the focus, each heading as
// a notice of its own, and a quiet place for the focus between two hippies,
// so that a spot that comes up twice in a row is news each time.
TEST(Accessibility, aReaderHearsHeadingsAndFollowsTheFocus) {
    LiveWindow window;
    activate(*window.widget);
    paintedChildren(*window.widget);
    QAccessibleInterface* start = childNamed(*window.widget, "START!", QAccessible::Button);
    EXPECT_TRUE(start->state().focused && start->state().focusable);
    EXPECT_FALSE(childNamed(*window.widget, "EXIT", QAccessible::Button)->state().focused);
    EXPECT_FALSE(childNamed(*window.widget, "FLURRYBASH", QAccessible::StaticText)->state().focusable);

    Listener listener;
    window.form->Label8Click();
    window.form->flushRepaints();
    std::vector<Heard> notices;
    for (const Heard& h : listener.heard)
        if (h.type == QAccessible::Focus || h.name == "SELECT YOUR PLAYER") notices.push_back(h);
    EXPECT_EQ(notices, (std::vector<Heard>{{"SELECT YOUR PLAYER", QAccessible::ObjectShow},
                                           {"SELECT YOUR PLAYER", QAccessible::ObjectShow},
                                           {"rc", QAccessible::Focus}}))
        << "the label shows, then its notice, then the focus goes to the first card";
    QAccessibleInterface* notice = childNamed(*window.widget, "SELECT YOUR PLAYER", QAccessible::Notification);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->state().invisible) << "a notice is no part of what flat review shows";

    const auto hippie = [&](bool up) {
        listener.heard.clear();
        window.form->setVisible(E::H1, up);
        window.form->setEnabled(E::HB1, up);
        window.form->flushRepaints();
        std::vector<Heard> focus;
        for (const Heard& h : listener.heard)
            if (h.type == QAccessible::Focus) focus.push_back(h);
        return focus;
    };
    for (Element e : {E::Label14, E::cp, E::rc}) window.form->hide(e);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(hippie(true), (std::vector<Heard>{{"Lower left", QAccessible::Focus}})) << "hippie " << i;
        EXPECT_EQ(hippie(false), (std::vector<Heard>{{"", QAccessible::Focus}})) << "hippie " << i;
        QAccessibleInterface* rest = childNamed(*window.widget, "", QAccessible::Client);
        ASSERT_NE(rest, nullptr);
        EXPECT_TRUE(rest->state().focused);
    }
}

// A reader takes the window of a focus it hears for the active window, and
// then names no window when the window does become active; the focus is told
// only in the active window, and again as the window becomes active.
TEST(Accessibility, theFocusIsToldOnlyInTheActiveWindow) {
    LiveWindow window;
    ASSERT_FALSE(window.widget->isActiveWindow());
    paintedChildren(*window.widget);
    Listener listener;
    const auto focusHeard = [&] {
        std::vector<Heard> focus;
        for (const Heard& h : listener.heard)
            if (h.type == QAccessible::Focus) focus.push_back(h);
        listener.heard.clear();
        return focus;
    };
    window.form->Label8Click();
    window.form->flushRepaints();
    EXPECT_EQ(focusHeard(), std::vector<Heard>{}) << "the focus went to the rc card in a window not yet active";
    activate(*window.widget);
    EXPECT_EQ(focusHeard(), (std::vector<Heard>{{"rc", QAccessible::Focus}}));
    window.form->keyPress(Key::Tab, std::nullopt);
    window.form->flushRepaints();
    EXPECT_EQ(focusHeard(), (std::vector<Heard>{{"cp", QAccessible::Focus}}));
}

// The toolkit tells a reader of the window's activation only while one is
// connected. A reader that connects to the window when it is already active
// hears that it is, before any focus: the first focus in a window it has not
// heard of would make it take the window as known and never name it.
TEST(Accessibility, aReaderThatConnectsToTheActiveWindowHearsItActiveBeforeAnyFocus) {
    const Heard windowActive{"Frostvale : Flurrybash", QAccessible::StateChanged};
    const Heard onStart{"START!", QAccessible::Focus};
    const auto readerConnects = [] { QAccessible::setActive(true); };
    {
        LiveWindow window;
        activate(*window.widget);
        Listener listener;
        readerConnects();
        dispatchPosted();
        EXPECT_EQ(listener.heard, (std::vector<Heard>{windowActive, onStart}));
    }
    {
        LiveWindow window;
        activate(*window.widget);
        Listener listener;
        readerConnects();
        window.form->keyPress(Key::Tab, std::nullopt);
        window.form->flushRepaints();
        dispatchPosted();
        ASSERT_FALSE(listener.heard.empty());
        EXPECT_EQ(listener.heard.front(), windowActive) << "the game moved its focus as the reader connected";
        EXPECT_EQ(std::count(listener.heard.begin(), listener.heard.end(), windowActive), 1);
    }
    {
        LiveWindow window;
        Listener listener;
        readerConnects();
        dispatchPosted();
        EXPECT_EQ(listener.heard, std::vector<Heard>{}) << "a window not yet active";
        activate(*window.widget);
        EXPECT_EQ(listener.heard, std::vector<Heard>{onStart}) << "the toolkit tells an activation it sees";
    }
}

// The ring is drawn only once a key has been used and goes at the next mouse
// press; a mouse player never sees it.
TEST(Accessibility, theFocusRingComesWithTheFirstKeyAndGoesWithTheMouse) {
    LiveWindow window;
    const auto ringPixel = [&] {
        QCoreApplication::sendPostedEvents();
        window.form->flushRepaints();
        return window.widget->grab().toImage().pixelColor(240, 452);
    };
    const QColor before = ringPixel();
    EXPECT_NE(before, QColor(16, 24, 64));
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(window.widget.get(), &tab);
    EXPECT_EQ(window.form->focus(), E::Label9);
    EXPECT_EQ(ringPixel(), QColor(16, 24, 64)) << "the dark band of the ring above EXIT";
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(635, 100), QPointF(635, 100), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window.widget.get(), &press);
    EXPECT_EQ(ringPixel(), before);
    EXPECT_EQ(window.form->focus(), E::Label9) << "the mouse hides the ring but leaves the focus";
}

// Enter on the focused command presses it, as a click; the number keys are
// digits in the name field, not throws.
TEST(Accessibility, keysReachTheGameAndTheNameFieldKeepsItsOwn) {
    LiveWindow window;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(window.widget.get(), &enter);
    window.form->flushRepaints();
    EXPECT_TRUE(window.form->visible(E::Label14));
    for (Element e : {E::Label14, E::cp, E::rc}) window.form->hide(e);
    for (Element e : {E::Label4, E::cp2, E::Label8, E::Label9, E::Edit1, E::Label10, E::cphand}) window.form->show(e);
    window.form->flushRepaints();
    ASSERT_EQ(window.form->focus(), E::Edit1);
    auto* field = window.widget->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(window.widget->focusWidget(), field) << "a key was used, so the field takes the keys";
    window.form->counters.Snowballs = 100;
    QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QCoreApplication::sendEvent(field, &one);
    EXPECT_EQ(field->text(), QStringLiteral("Player Name1"));
    EXPECT_EQ(window.form->counters.Snowballs, 100);
    window.form->hide(E::Edit1);
    window.form->flushRepaints();
    EXPECT_NE(window.widget->focusWidget(), field) << "a hidden field keeps no keys";
    EXPECT_NE(window.form->focus(), E::Edit1);
}

// A reader asks for the word, sentence or line at the caret wherever it is,
// the end of the name included, where the toolkit's own edit field never
// answers and the window stops for good. The name reads as one run of text,
// and each character is where the field draws it.
TEST(Accessibility, theNameFieldAnswersAReaderAtEveryOffset) {
    LiveWindow window;
    window.form->show(E::Edit1);
    window.form->flushRepaints();
    auto* field = window.widget->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(field);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Player name"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Player Name"));
    EXPECT_TRUE(iface->state().editable);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    const int length = text->characterCount();
    ASSERT_EQ(length, 11);

    expectAnAnswerAtEveryOffset(*text);
    using B = QAccessible::TextBoundaryType;
    int start = -9, end = -9;
    EXPECT_EQ(text->textAtOffset(8, B::WordBoundary, &start, &end), QStringLiteral("Name"));
    EXPECT_EQ(std::pair(start, end), std::pair(7, 11));
    EXPECT_EQ(text->textAtOffset(length, B::WordBoundary, &start, &end), QString());
    EXPECT_EQ(std::pair(start, end), std::pair(length, length));
    field->setCursorPosition(3);
    EXPECT_EQ(text->textAtOffset(-2, B::WordBoundary, &start, &end), QStringLiteral("Player")) << "the caret's";
    EXPECT_EQ(text->attributes(4, &start, &end), QString());
    EXPECT_EQ(std::pair(start, end), std::pair(0, length)) << "one run";

    field->selectAll();
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    EXPECT_EQ(std::pair(start, end), std::pair(0, length));
    text->setSelection(0, 1, 4);
    EXPECT_EQ(field->selectedText(), QStringLiteral("lay"));
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);

    for (int offset = 0; offset < length; ++offset) {
        const QRect character = text->characterRect(offset);
        ASSERT_FALSE(character.isEmpty()) << offset;
        EXPECT_EQ(text->offsetAtPoint(character.topLeft() + QPoint(1, character.height() / 2)), offset);
    }
    EXPECT_EQ(text->offsetAtPoint(field->mapToGlobal(QPoint(-5, 5))), -1);

    QAccessibleEditableTextInterface* editable = iface->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->replaceText(0, 6, QStringLiteral("Ann"));
    EXPECT_EQ(field->text(), QStringLiteral("Ann Name"));
    editable->deleteText(3, 8);
    EXPECT_EQ(field->text(), QStringLiteral("Ann"));
    EXPECT_EQ(window.form->edit1Text(), "Ann") << "the name the game saves";
}
