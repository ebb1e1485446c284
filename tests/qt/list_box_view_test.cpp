// The list box as the player and assistive technology use it: the game's
// lines shown and edited in place, wrapped at the box's width, with the
// caret, the selection and the clipboard of a text box, and its text read
// through the toolkit's accessibility interfaces.
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "game/list_box.h"
#include "qt/form_widget.h"
#include "qt/list_box_accessibility.h"
#include "tests/qt/text_reader_checks.h"
#include "qt/list_box_view.h"

namespace {

using Lines = std::vector<std::string>;
using Position = ListBoxView::Position;

struct Key {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = {};
};
Key typed(QChar c) { return {0, Qt::NoModifier, QString(c)}; }

// The box as the window makes it: the list box's place, face and size.
struct Box {
    explicit Box(const Lines& start = {}) {
        installListBoxAccessibility();
        lines.replaceFromPlayer(0, lines.count(), start);
        view.setFont(labelFont(16, false));
        view.setGeometry(0, 0, 209, 137);
        view.setLines(&lines);
        view.show();
        view.setFocus();
    }
    void press(const Key& key) {
        QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, key.text);
        QApplication::sendEvent(&view, &event);
    }
    void type(const QString& text) {
        for (const QChar c : text) press(typed(c));
    }
    QAccessibleTextInterface* text() { return QAccessible::queryAccessibleInterface(&view)->textInterface(); }

    ListBoxLines lines;
    ListBoxView view{nullptr};
};

}  // namespace

TEST(ListBoxView, editsTheGamesLinesInPlace) {
    struct Case {
        const char* what;
        Lines start;
        std::vector<Key> keys;
        QString typedAfter;
        Lines lines;
        Position caret;
    };
    const Case cases[] = {
        {"typing into an empty box", {}, {}, "Ann", {"Ann"}, {0, 3}},
        {"Enter starts a new line", {"Bob    -  120"}, {{Qt::Key_End}, {Qt::Key_Return}}, "x", {"Bob    -  120", "x"}, {1, 1}},
        {"Enter in the middle splits the line", {"abcd"}, {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Enter}}, "",
         {"ab", "cd"}, {1, 0}},
        {"Backspace at a line's start joins it to the line above", {"ab", "cd"},
         {{Qt::Key_Down}, {Qt::Key_Home}, {Qt::Key_Backspace}}, "", {"abcd"}, {0, 2}},
        {"Delete at a line's end joins the line below", {"ab", "cd"}, {{Qt::Key_End}, {Qt::Key_Delete}}, "", {"abcd"},
         {0, 2}},
        {"typing replaces the selection", {"ab", "cd", "ef"},
         {{Qt::Key_Right}, {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}}, "X", {"aXf"},
         {0, 2}},
        {"deleting everything leaves no line", {"a"}, {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Backspace}}, "", {},
         {0, 0}},
        {"Ctrl+Home and Ctrl+End reach both ends", {"one", "two", "three"},
         {{Qt::Key_End, Qt::ControlModifier}, {Qt::Key_Home, Qt::ControlModifier, {}}, {Qt::Key_End, Qt::ControlModifier}},
         "!", {"one", "two", "three!"}, {2, 6}},
        {"Latin-1 names keep their letters", {"\xC3\x84ke    -  2"}, {{Qt::Key_Right}}, QString::fromUtf8("\xC3\xBC"),
         {"\xC3\x84\xC3\xBCke    -  2"}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Box box(c.start);
        for (const Key& key : c.keys) box.press(key);
        box.type(c.typedAfter);
        EXPECT_EQ(box.lines.lines(), c.lines);
        EXPECT_EQ(box.view.caret(), c.caret);
        EXPECT_EQ(box.lines.version(), 0u) << "the player's edits are not the game's changes";
    }
}

TEST(ListBoxView, copiesCutsAndPastesThroughTheClipboard) {
    Box box({"Ann    -  700", "Bob    -  120"});
    box.press({Qt::Key_A, Qt::ControlModifier});
    box.press({Qt::Key_C, Qt::ControlModifier});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Ann    -  700\nBob    -  120"));
    box.press({Qt::Key_Home, Qt::ControlModifier});
    box.press({Qt::Key_End, Qt::ShiftModifier});
    box.press({Qt::Key_X, Qt::ControlModifier});
    box.press({Qt::Key_End, Qt::ControlModifier});
    box.press({Qt::Key_Return});
    box.press({Qt::Key_V, Qt::ControlModifier});
    EXPECT_EQ(box.lines.lines(), (Lines{"", "Bob    -  120", "Ann    -  700"}));
}

// Long lines wrap at the box's width; the caret moves over the rows of a
// wrapped line as over lines; the box follows the caret without scroll bars.
TEST(ListBoxView, wrapsLongLinesAndFollowsTheCaret) {
    Box box({"a line of many words that cannot fit the width of the list box at all", "short"});
    const QRect start = box.view.caretRectAt({0, 0});
    const QRect end = box.view.caretRectAt({0, 70});
    EXPECT_GT(end.top(), start.bottom() - 1) << "the line's end is on a row below its start";
    EXPECT_LE(end.right(), box.view.width());
    box.press({Qt::Key_Down});
    EXPECT_EQ(box.view.caret().line, 0) << "down moves to the line's next row first";
    EXPECT_GT(box.view.caret().column, 0);
    EXPECT_TRUE(box.view.findChildren<QScrollBar*>().empty());

    Lines many(40, "row");
    Box tall(many);
    tall.press({Qt::Key_End, Qt::ControlModifier});
    const QRect caret = tall.view.caretRectAt(tall.view.caret());
    ASSERT_FALSE(caret.isNull()) << "the last line was not brought into view";
    EXPECT_LE(caret.bottom(), tall.view.height());
    EXPECT_TRUE(tall.view.caretRectAt({0, 0}).isNull()) << "the first line has gone out of view";
    EXPECT_EQ(tall.view.positionAt(QPointF(10, 10)).line, 40 - 137 / tall.view.fontMetrics().lineSpacing())
        << "the top row shown is the one that fits above the last";
}

// A change of the game's shows the lines from the top, with the caret at
// their start, as a text box given a new text does; showing or hiding the box
// is no change.
TEST(ListBoxView, aChangeOfTheGamesShowsTheLinesFromTheTop) {
    Box box({"a", "b", "c"});
    box.press({Qt::Key_End, Qt::ControlModifier});
    box.view.linesChanged();
    EXPECT_EQ(box.view.caret(), (Position{2, 1}));
    box.lines.append("d");
    box.view.linesChanged();
    EXPECT_EQ(box.view.caret(), (Position{0, 0}));
    EXPECT_EQ(box.view.lineCount(), 4);
}

TEST(ListBoxView, readsAsAMultiLineTextBox) {
    Box box({"Ann    -  700", "Bob    -  120", ""});
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box.view);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_TRUE(iface->state().multiLine);
    EXPECT_TRUE(iface->state().editable);
    ASSERT_NE(iface->editableTextInterface(), nullptr);
    QAccessibleTextInterface* text = box.text();
    ASSERT_NE(text, nullptr);
    const QString whole = QStringLiteral("Ann    -  700\nBob    -  120\n");
    EXPECT_EQ(text->characterCount(), whole.size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
    EXPECT_EQ(text->text(3, 17), whole.mid(3, 14));

    struct Boundary {
        QAccessible::TextBoundaryType type;
        int offset;
        QString at;
        int start;
        int end;
    };
    const Boundary boundaries[] = {
        {QAccessible::LineBoundary, 16, QStringLiteral("Bob    -  120\n"), 14, 28},
        {QAccessible::WordBoundary, 15, QStringLiteral("Bob"), 14, 17},
        {QAccessible::CharBoundary, 14, QStringLiteral("B"), 14, 15},
    };
    for (const Boundary& b : boundaries) {
        int start = -1, end = -1;
        EXPECT_EQ(text->textAtOffset(b.offset, b.type, &start, &end).trimmed(), b.at.trimmed()) << b.type;
        EXPECT_EQ(start, b.start) << b.type;
        if (b.type != QAccessible::WordBoundary) {
            EXPECT_EQ(end, b.end) << b.type;
        }
    }

    box.press({Qt::Key_Down});
    box.press({Qt::Key_End});
    EXPECT_EQ(text->cursorPosition(), 27);
    text->setSelection(0, 0, 3);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 3));
    iface->editableTextInterface()->replaceText(0, 3, QStringLiteral("Eve"));
    EXPECT_EQ(box.lines.lines(), (Lines{"Eve    -  700", "Bob    -  120", ""}));
}

// A reader asks for the word, sentence or line at the caret wherever it is,
// the very end of the table included, where the toolkit's own rules never
// answer a word or a sentence and the window would stop for good.
TEST(ListBoxView, answersAReaderAtEveryOffsetAndBoundary) {
    Box box({"Ann    -  700", "Bob    -  120", ""});
    QAccessibleTextInterface* text = box.text();
    ASSERT_NE(text, nullptr);
    const int length = text->characterCount();
    expectAnAnswerAtEveryOffset(*text);
    using B = QAccessible::TextBoundaryType;
    int start = -9, end = -9;
    EXPECT_EQ(text->textAtOffset(length, B::SentenceBoundary, &start, &end), QString());
    EXPECT_EQ(std::pair(start, end), std::pair(length, length));
}

// Only the lines in view are laid out: a table of a million lines is shown,
// walked to its end and read there without touching the rest.
TEST(ListBoxView, aMillionLinesAreShownAndReadWhereTheCaretIs) {
    Box box;
    LineStore table;
    for (int i = 0; i < 1000000; ++i) table.pushBack("Maxim  -  " + std::to_string(1000000 - i));
    box.lines.appendBlanksAndOverwrite(std::move(table));
    box.view.linesChanged();
    EXPECT_FALSE(box.view.grab().isNull());
    box.press({Qt::Key_End, Qt::ControlModifier});
    EXPECT_EQ(box.view.caret().line, 999999) << "an empty box given a table holds the table";
    box.press({Qt::Key_Up});
    box.press({Qt::Key_Home, Qt::ControlModifier});
    box.press({Qt::Key_PageDown});
    box.press({Qt::Key_Down});
    EXPECT_GT(box.view.caret().line, 1);
    int start = -1, end = -1;
    QAccessibleTextInterface* text = box.text();
    const int nextToLast = box.view.offsetOf({999998, 0});
    EXPECT_EQ(text->textAtOffset(nextToLast + 2, QAccessible::LineBoundary, &start, &end),
              QStringLiteral("Maxim  -  2\n"));
    EXPECT_EQ(start, nextToLast);
    EXPECT_EQ(text->characterCount(), nextToLast + 12 + 11);
}

// A storm of HIGHSCORES clicks on a large file grows the list by blank lines
// that cost nothing; it stops at the toolkit's count of lines, and the text
// it offers a reader ends at the largest offset the bus can carry.
TEST(ListBoxView, aListGrownPastWhatAnIntCountsStopsThereAndStaysReadable) {
    Box box;
    constexpr int kMost = std::numeric_limits<int>::max();
    for (int click = 0; click < 2; ++click) {
        LineStore table;
        table.pushBack("Bob    -  120");
        table.pushBlanks(1500000000 - 1);
        box.lines.appendBlanksAndOverwrite(std::move(table));
    }
    box.view.linesChanged();
    EXPECT_EQ(box.lines.count(), kMost);
    EXPECT_EQ(box.lines.line(0), "Bob    -  120");
    box.press({Qt::Key_End, Qt::ControlModifier});
    EXPECT_EQ(box.view.caret().line, kMost - 1);
    EXPECT_EQ(box.text()->characterCount(), kMost);
    EXPECT_FALSE(box.view.grab().isNull());
}
