/*
 * Gives assistive technology a text interface onto a ListBoxView, turning the flat character
 * offsets it speaks into the view's line and column positions and back. The accessible object
 * keeps no copy of the text, caret or selection: it reads them from the view when asked, and
 * changes go through the view's setCaret and replaceSelection, as typing does. Questions about the
 * words or lines around an offset are worked out on a short stretch of text, and the answer is
 * shifted back to whole-text offsets. The toolkit reaches all this through a factory that has to
 * be installed first.
 */
#include "qt/list_box_accessibility.h"

#include <algorithm>

#include "game/elements.h"
#include "qt/list_box_view.h"
#include "qt/text_access.h"

namespace {

class ListBoxAccessible : public TextControlAccessible {
public:
    explicit ListBoxAccessible(ListBoxView* view) : TextControlAccessible(view, Element::Memo1) {}

    QAccessible::State state() const override {
        QAccessible::State state = TextControlAccessible::state();
        state.multiLine = true;
        return state;
    }

    // Only index 0 can name a selection; any other index, or a caret standing on its anchor, gives
    // 0 for both ends. The caret may come before the anchor, hence the ordering.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index != 0 || view()->caret() == view()->anchor()) return;
        *start = view()->offsetOf(std::min(view()->caret(), view()->anchor()));
        *end = view()->offsetOf(std::max(view()->caret(), view()->anchor()));
    }
    int selectionCount() const override { return view()->caret() == view()->anchor() ? 0 : 1; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // Setting the caret where it already stands brings the anchor to it, which ends the selection
    // and leaves the text alone.
    void removeSelection(int) override { view()->setCaret(view()->caret()); }
    void setSelection(int, int start, int end) override {
        // The first call puts caret and anchor at `start`; the second moves the caret alone, so it
        // finishes at `end`.
        view()->setCaret(view()->positionOfOffset(start));
        view()->setCaret(view()->positionOfOffset(end), true);
    }
    int cursorPosition() const override { return view()->offsetOf(view()->caret()); }
    void setCursorPosition(int position) override { view()->setCaret(view()->positionOfOffset(position)); }

    // The two-offset text() below would otherwise hide this overload.
    QString text(QAccessible::Text kind) const override { return QAccessibleWidget::text(kind); }
    QString text(int start, int end) const override {
        start = std::clamp(start, 0, characterCount());
        // With `start` as the lower bound, a reversed range becomes an empty one.
        end = std::clamp(end, start, characterCount());
        const ListBoxView::Position from = view()->positionOfOffset(start);
        QString text;
        // Reads no further than the line that completes the range. With lines "ab" and "cd",
        // text(1, 4) gathers "b", a break, "cd" and a break, then keeps the first three
        // characters.
        for (int line = from.line; line < view()->lineCount() && static_cast<int>(text.size()) < end - start; ++line)
            text += (line == from.line ? view()->lineText(line).mid(from.column) : view()->lineText(line)) +
                    QChar(u'\n');
        return text.left(end - start);
    }

    // The toolkit's rules, applied to the lines around the offset rather than
    // to the whole text.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return nearby(offset, type, start, end, &QAccessibleTextInterface::textBeforeOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return nearby(offset, type, start, end, &QAccessibleTextInterface::textAfterOffset);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return nearby(offset, type, start, end, &QAccessibleTextInterface::textAtOffset);
    }
    int characterCount() const override { return view()->characterCount(); }

    QRect characterRect(int offset) const override {
        const QRect caret = view()->caretRectAt(view()->positionOfOffset(offset));
        if (caret.isNull()) return {};
        const QRect next = view()->caretRectAt(view()->positionOfOffset(offset + 1));
        // The width is the distance to the next caret place; where that lies on another row or out
        // of view, one pixel stands in.
        const int width = next.top() == caret.top() ? std::max(1, next.left() - caret.left()) : 1;
        return QRect(view()->mapToGlobal(caret.topLeft()), QSize(width, caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = view()->mapFromGlobal(point);
        if (!view()->rect().contains(local)) return -1;
        return view()->offsetOf(view()->positionAt(local));
    }
    void scrollToSubstring(int start, int) override { view()->scrollToLine(view()->positionOfOffset(start).line); }

    void replaceText(int start, int end, const QString& text) override {
        view()->setCaret(view()->positionOfOffset(start));
        view()->setCaret(view()->positionOfOffset(end), true);
        view()->replaceSelection(text);
    }

private:
    using Rule = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;

    ListBoxView* view() const { return static_cast<ListBoxView*>(widget()); }

    // `rule` is called on the stretch, not on this object, so it cannot lead back here.
    QString nearby(int offset, QAccessible::TextBoundaryType type, int* start, int* end, Rule rule) const {
        *start = *end = -1;
        // Without a boundary the answer is not confined to nearby lines, so this one case reads
        // the whole text.
        if (type == QAccessible::NoBoundary) {
            const TextStretch whole(text(0, characterCount()));
            return (whole.*rule)(offset, type, start, end);
        }
        // The line before, the line of the offset and the line after.
        const int line = view()->positionOfOffset(offset).line;
        const int first = std::max(0, line - 1);
        const int last = std::min(view()->lineCount() - 1, line + 1);
        const int stretchStart = view()->offsetOf({first, 0});
        const int stretchEnd = last + 1 < view()->lineCount() ? view()->offsetOf({last + 1, 0}) : characterCount();
        const TextStretch stretch(text(stretchStart, stretchEnd));
        const QString found = (stretch.*rule)(offset - stretchStart, type, start, end);
        // A negative offset means nothing was found and must stay as it is.
        if (*start >= 0) *start += stretchStart;
        if (*end >= 0) *end += stretchStart;
        return found;
    }
};

QAccessibleInterface* listBoxAccessibleFactory(const QString&, QObject* object) {
    // ListBoxView has no Q_OBJECT, so the class name passed in cannot tell it apart; the cast can.
    // A null result leaves the object to other factories.
    if (auto* view = dynamic_cast<ListBoxView*>(object)) return new ListBoxAccessible(view);
    return nullptr;
}

}  // namespace

void installListBoxAccessibility() {
    static const bool installed = (QAccessible::installFactory(listBoxAccessibleFactory), true);
    (void)installed;
}
