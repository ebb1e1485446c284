/*
 * Shows and edits lines of text that belong to someone else, laying out wrapped rows afresh
 * whenever they are needed instead of keeping them. Its own state is small: the caret and anchor,
 * whose span is the selection, the first row in view, and the x that vertical moves aim for. Keys,
 * mouse, input methods and accessibility calls end in setCaret, which clamps, scrolls and reports
 * the move, or in replaceSelection, which rewrites the affected lines and then sets the caret.
 * Painting and hit testing both walk down from the first row in view, so they have to measure rows
 * in the same way.
 */
#include "qt/list_box_view.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QWheelEvent>

#include "game/list_box.h"

namespace {

// The margin a plain text box keeps around its text.
constexpr int kMargin = 2;
// Counted in wrapped rows, not in lines of the list.
constexpr int kWheelRows = 3;

QString withPlainLineBreaks(QString text) {
    // The pair goes first: replaced one by one, its carriage return would become a second line
    // break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar other : {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)})
        text.replace(other, QChar(u'\n'));
    return text;
}

// Text offsets are ints to the toolkit and on the accessibility bus; a list
// grown past that by a storm of HIGHSCORES clicks ends there for them.
int asTextOffset(size_t offset) { return static_cast<int>(std::min<size_t>(offset, std::numeric_limits<int>::max())); }

}  // namespace

ListBoxView::ListBoxView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    // Without this the toolkit sends no input method events to the widget.
    setAttribute(Qt::WA_InputMethodEnabled);
    // Promises that painting covers every pixel; paintEvent keeps it by filling the whole
    // rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ListBoxView::~ListBoxView() = default;

// The lines are borrowed, not owned: they must outlive the view or be replaced with nullptr.
// Noting their version here keeps the next linesChanged from treating them as new.
void ListBoxView::setLines(ListBoxLines* lines) {
    lines_ = lines;
    shownVersion_ = lines ? lines->version() : 0;
    caret_ = anchor_ = {};
    top_ = {0, 0};
    update();
}

void ListBoxView::linesChanged() {
    // An unchanged version leaves caret, selection and scroll position where they are.
    if (!lines_ || lines_->version() == shownVersion_) return;
    shownVersion_ = lines_->version();
    caret_ = anchor_ = {};
    top_ = {0, 0};
    desiredX_ = -1;
    update();
    // The caret of a box without the focus is no news; a reader told of it
    // would take the box as focused already and then not read it when the
    // focus does come.
    if (hasFocus()) caretMoved();
}

int ListBoxView::lineCount() const { return lines_ ? std::max(1, lines_->count()) : 1; }

QString ListBoxView::lineText(int line) const {
    if (!lines_ || line < 0 || line >= lines_->count()) return {};
    const std::string_view text = lines_->store().line(static_cast<size_t>(line));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

int ListBoxView::characterCount() const { return lines_ ? asTextOffset(lines_->store().characterCount()) : 0; }

// `position.line` has to be an existing line, since only the empty box is guarded here; setCaret
// keeps the caret within that rule.
int ListBoxView::offsetOf(Position position) const {
    if (!lines_ || lines_->count() == 0) return 0;
    const size_t lineStart = lines_->store().characterOffsetOfLine(static_cast<size_t>(position.line));
    return asTextOffset(lineStart + static_cast<size_t>(position.column));
}

ListBoxView::Position ListBoxView::positionOfOffset(int offset) const {
    if (!lines_ || lines_->count() == 0 || offset <= 0) return {};
    const LineStore& store = lines_->store();
    const auto line = static_cast<int>(store.lineAtCharacterOffset(static_cast<size_t>(offset)));
    const int column = offset - asTextOffset(store.characterOffsetOfLine(static_cast<size_t>(line)));
    return {line, std::clamp(column, 0, static_cast<int>(lineText(line).size()))};
}

// Builds a new layout on each call, so its cost grows with the length of the line. A QTextLine
// taken from it is valid only while the layout lives, so callers must hold on to the result.
std::unique_ptr<QTextLayout> ListBoxView::layoutOf(int line) const {
    auto layout = std::make_unique<QTextLayout>(lineText(line), font(), const_cast<ListBoxView*>(this));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    // At least one pixel, so that a box narrower than its margins still gets a usable width.
    const qreal width = std::max(1, this->width() - 2 * kMargin);
    qreal y = 0;
    layout->beginLayout();
    // Even an empty line yields one row, which is why callers may ask for row 0 without checking.
    for (QTextLine row = layout->createLine(); row.isValid(); row = layout->createLine()) {
        row.setLeadingIncluded(true);
        row.setLineWidth(width);
        row.setPosition({0, y});
        y += row.height();
    }
    layout->endLayout();
    return layout;
}

int ListBoxView::rowOf(const QTextLayout& layout, int column) const {
    const QTextLine row = layout.lineForTextPosition(column);
    // A column that belongs to no row counts as being in the last one.
    return row.isValid() ? row.lineNumber() : std::max(0, layout.lineCount() - 1);
}

qreal ListBoxView::contentHeight() const { return height() - 2 * kMargin; }

QPointF ListBoxView::origin() const { return {kMargin, kMargin}; }

void ListBoxView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setClipRect(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
    painter.setPen(palette().color(QPalette::Text));
    // Positions compare by line, then by column, so this puts the ends in text order whichever way
    // the selection was made.
    const Position from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    qreal y = 0;
    for (int line = top_.line; line < lineCount() && y < contentHeight(); ++line) {
        const std::unique_ptr<QTextLayout> layout = layoutOf(line);
        // The first line may be scrolled partly out at the top. Drawing it higher by the height of
        // its hidden rows puts them outside the clip, and only the rest counts towards `y`.
        const qreal skipped = line == top_.line && top_.row < layout->lineCount() ? layout->lineAt(top_.row).y() : 0;
        const QPointF at = origin() + QPointF(0, y - skipped);
        QList<QTextLayout::FormatRange> selection;
        if (from != to && from.line <= line && line <= to.line) {
            const int start = line == from.line ? from.column : 0;
            // One past the text stands for the line break, which is selected too: a line of 5
            // characters selected from column 2 gives start 2 and length 4, and an empty line in
            // the middle gets length 1.
            const int end = line == to.line ? to.column : static_cast<int>(layout->text().size()) + 1;
            QTextLayout::FormatRange range;
            range.start = start;
            range.length = end - start;
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            selection.push_back(range);
        }
        layout->draw(&painter, at, selection);
        if (hasFocus() && line == caret_.line) layout->drawCursor(&painter, at, caret_.column);
        y += layout->boundingRect().height() - skipped;
    }
}

// Follows the same walk as paintEvent, so the rectangle matches the caret drawn. A line above the
// first one shown is never met and gives an empty result.
QRect ListBoxView::caretRectAt(Position position) const {
    qreal y = 0;
    for (int line = top_.line; line < lineCount() && y < contentHeight(); ++line) {
        const std::unique_ptr<QTextLayout> layout = layoutOf(line);
        const qreal skipped = line == top_.line && top_.row < layout->lineCount() ? layout->lineAt(top_.row).y() : 0;
        if (line == position.line) {
            const QTextLine row = layout->lineAt(rowOf(*layout, position.column));
            // The line is in view, but this row of it is scrolled off the top.
            if (line == top_.line && row.lineNumber() < top_.row) return {};
            const qreal x = row.cursorToX(position.column);
            const QPointF topLeft = origin() + QPointF(x, y - skipped + row.y());
            return QRectF(topLeft, QSizeF(1, row.height())).toAlignedRect();
        }
        y += layout->boundingRect().height() - skipped;
    }
    return {};
}

ListBoxView::Position ListBoxView::positionAt(QPointF point) const {
    const QPointF inText = point - origin();
    qreal y = 0;
    Position last{top_.line, 0};
    for (int line = top_.line; line < lineCount(); ++line) {
        const std::unique_ptr<QTextLayout> layout = layoutOf(line);
        // The row is limited to those the layout has, since a wider box can wrap the line into
        // fewer rows than when `top_` was set.
        const int firstRow = line == top_.line ? std::min(top_.row, layout->lineCount() - 1) : 0;
        for (int r = firstRow; r < layout->lineCount(); ++r) {
            const QTextLine row = layout->lineAt(r);
            // Kept for each row, so that a point below the text lands in the last row visited. A
            // point above lands in the first, its y being smaller than any row's foot.
            last = {line, row.xToCursor(inText.x())};
            if (inText.y() < y + row.height()) return last;
            y += row.height();
        }
        // Rows beyond the foot of the box are not searched, which bounds the work in a long list.
        if (y >= contentHeight()) break;
    }
    return last;
}

// The common end of caret moves. It leaves `desiredX_` alone, so a caller that breaks off a run of
// vertical moves has to reset it.
void ListBoxView::setCaret(Position to, bool select) {
    // The line is clamped first because the limit of the column depends on it.
    to.line = std::clamp(to.line, 0, lineCount() - 1);
    to.column = std::clamp(to.column, 0, static_cast<int>(lineText(to.line).size()));
    const bool hadSelection = caret_ != anchor_;
    caret_ = to;
    if (!select) anchor_ = to;
    ensureCaretVisible();
    update();
    caretMoved();
    // Also sent when a selection has just gone, so that a reader learns of its end and not only of
    // its start.
    if (QAccessible::isActive() && (hadSelection || caret_ != anchor_)) {
        QAccessibleTextSelectionEvent event(this, offsetOf(std::min(caret_, anchor_)),
                                            offsetOf(std::max(caret_, anchor_)));
        event.setCursorPosition(offsetOf(caret_));
        QAccessible::updateAccessibility(&event);
    }
}

void ListBoxView::caretMoved() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent event(this, offsetOf(caret_));
    QAccessible::updateAccessibility(&event);
}

QString ListBoxView::selectedText() const {
    const Position from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    if (from.line == to.line) return lineText(from.line).mid(from.column, to.column - from.column);
    QString text = lineText(from.line).mid(from.column);
    for (int line = from.line + 1; line < to.line; ++line) text += QChar(u'\n') + lineText(line);
    return text + QChar(u'\n') + lineText(to.line).left(to.column);
}

// Joins the text before the selection to the first new part and the text after it to the last,
// then swaps whole lines. With "hello" and "world" selected from {0, 3} to {1, 2}, inserting "X",
// a break and "Y" gives "helX" and "Yrld", with the caret at {1, 1}.
void ListBoxView::replaceSelection(const QString& text) {
    if (!lines_) return;
    const Position from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    // Only a reader is told what went; a select-all over a large table
    // copies nothing for no one.
    const QString removed = from == to || !QAccessible::isActive() ? QString() : selectedText();
    // Splitting an empty string still gives one empty part, so a deletion takes the same path and
    // parts.back() exists.
    const QStringList parts = withPlainLineBreaks(text).split(QChar(u'\n'));
    const QString before = lineText(from.line).left(from.column);
    const QString after = lineText(to.line).mid(to.column);
    std::vector<std::string> replacement;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString line = parts[i];
        if (i == 0) line.prepend(before);
        if (i == parts.size() - 1) line.append(after);
        replacement.push_back(line.toStdString());
    }
    // An empty box shows one line but stores none, so the first text typed is inserted and
    // replaces nothing.
    const int replaced = lines_->count() == 0 ? 0 : to.line - from.line + 1;
    lines_->replaceFromPlayer(from.line, replaced, replacement);
    // An empty box holds no line, as before anything was typed.
    if (lines_->count() == 1 && lines_->store().line(0).empty()) lines_->replaceFromPlayer(0, 1, {});
    // The text before `from` has not changed, so this offset holds both for what was removed and
    // for what was put in.
    const int offset = offsetOf(from);
    if (QAccessible::isActive()) {
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, offset, removed);
            QAccessible::updateAccessibility(&event);
        }
        if (!text.isEmpty()) {
            QAccessibleTextInsertEvent event(this, offset, withPlainLineBreaks(text));
            QAccessible::updateAccessibility(&event);
        }
    }
    // Only a single part still shares its line with the text before the selection: typing "X" at
    // column 3 leaves the caret at column 4, while after a break the column counts from the new
    // line's start.
    const Position end{from.line + static_cast<int>(parts.size()) - 1,
                       static_cast<int>(parts.back().size()) + (parts.size() == 1 ? from.column : 0)};
    desiredX_ = -1;
    // Comes after the lines have changed, because setCaret clamps against the text as it now is.
    setCaret(end);
}

// Scrolls only when needed: a caret above the view becomes the top row, one below it the last row,
// and one within it leaves `top_` alone.
void ListBoxView::ensureCaretVisible() {
    const std::unique_ptr<QTextLayout> layout = layoutOf(caret_.line);
    const Row caretRow{caret_.line, rowOf(*layout, caret_.column)};
    if (caretRow.line < top_.line || (caretRow.line == top_.line && caretRow.row < top_.row)) {
        top_ = caretRow;
        return;
    }
    // Far below: no need to lay out every line between.
    const int rowsInView = static_cast<int>(contentHeight() / std::max(1, fontMetrics().lineSpacing())) + 1;
    // Each line takes at least one row. With 160 pixels of content and a spacing of 16 the
    // estimate is 11, so a caret 12 lines below the top goes straight to showRowLast.
    if (caretRow.line - top_.line > rowsInView) return showRowLast(caretRow);
    qreal bottom = 0;
    for (int line = top_.line; line <= caretRow.line; ++line) {
        // The caret's line has been laid out already and is used again.
        const std::unique_ptr<QTextLayout> each = line == caretRow.line ? nullptr : layoutOf(line);
        const QTextLayout& shown = each ? *each : *layout;
        const int first = line == top_.line ? top_.row : 0;
        const int last = line == caretRow.line ? caretRow.row : shown.lineCount() - 1;
        // Adds up to the foot of the caret's own row, so a row only partly in view counts as
        // outside.
        for (int r = first; r <= last; ++r) bottom += shown.lineAt(r).height();
    }
    if (bottom > contentHeight()) showRowLast(caretRow);
}

// The rows above `last` that fit the box above it, with `last` at its foot.
void ListBoxView::showRowLast(Row last) {
    // Walks upwards, spending the height of each row. With 50 pixels and rows of 16, rows 9, 8 and
    // 7 fit and leave 2, so row 7 becomes the top.
    qreal room = contentHeight();
    Row top = last;
    bool first = true;
    for (int line = last.line; line >= 0; --line) {
        const std::unique_ptr<QTextLayout> layout = layoutOf(line);
        for (int r = line == last.line ? last.row : layout->lineCount() - 1; r >= 0; --r) {
            const qreal height = layout->lineAt(r).height();
            // The last row is accepted even when it is taller than the box; otherwise there would
            // be no row to show.
            if (!first && height > room) {
                top_ = top;
                return;
            }
            room -= height;
            top = {line, r};
            first = false;
        }
    }
    // The start of the text was reached with room to spare, so it is shown from there.
    top_ = top;
}

// Goes row by row because how many rows a line has is known only once it is laid out. It stops at
// either end of the text and does not move the caret.
void ListBoxView::scrollRows(int rows) {
    for (; rows > 0; --rows) {
        const std::unique_ptr<QTextLayout> layout = layoutOf(top_.line);
        if (top_.row + 1 < layout->lineCount())
            ++top_.row;
        else if (top_.line + 1 < lineCount())
            top_ = {top_.line + 1, 0};
    }
    for (; rows < 0; ++rows) {
        // Going up into the line before enters it at its last row.
        if (top_.row > 0)
            --top_.row;
        else if (top_.line > 0)
            top_ = {top_.line - 1, layoutOf(top_.line - 1)->lineCount() - 1};
    }
    update();
}

// Moves by wrapped rows, which may stay within one line. Each step brings `rows` one nearer to
// zero, and the loop ends early at the first or last row of the text.
void ListBoxView::moveVertically(int rows, bool select) {
    Position to = caret_;
    std::unique_ptr<QTextLayout> layout = layoutOf(to.line);
    int row = rowOf(*layout, to.column);
    // Remembered only at the start of a run, so that passing through a short line does not pull
    // the caret left for the longer lines after it.
    if (desiredX_ < 0) desiredX_ = layout->lineAt(row).cursorToX(to.column);
    for (; rows != 0; rows += rows > 0 ? -1 : 1) {
        if (rows > 0 && row + 1 < layout->lineCount()) {
            ++row;
        } else if (rows > 0 && to.line + 1 < lineCount()) {
            layout = layoutOf(++to.line);
            row = 0;
        } else if (rows < 0 && row > 0) {
            --row;
        } else if (rows < 0 && to.line > 0) {
            layout = layoutOf(--to.line);
            row = layout->lineCount() - 1;
        } else {
            break;
        }
    }
    to.column = layout->lineAt(row).xToCursor(desiredX_);
    const qreal keptX = desiredX_;
    setCaret(to, select);
    desiredX_ = keptX;
}

void ListBoxView::moveHorizontally(QKeyEvent* event, bool select) {
    const bool forward = event->key() == Qt::Key_Right;
    const bool byWord = event->modifiers() & Qt::ControlModifier;
    const Position from = std::min(caret_, anchor_), to = std::max(caret_, anchor_);
    // Without Shift or Ctrl the arrow only closes the selection, at its end for Right and at its
    // start for Left.
    if (!select && from != to && !byWord) return setCaret(forward ? to : from);
    Position at = caret_;
    const std::unique_ptr<QTextLayout> layout = layoutOf(at.line);
    const auto mode = byWord ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
    // The layout steps over whole characters, even those made of several code units. At the edge
    // of a line the step crosses the line break instead, and at either end of the text `at` stays
    // put.
    if (forward && at.column < layout->text().size())
        at.column = layout->nextCursorPosition(at.column, mode);
    else if (forward && at.line + 1 < lineCount())
        at = {at.line + 1, 0};
    else if (!forward && at.column > 0)
        at.column = layout->previousCursorPosition(at.column, mode);
    else if (!forward && at.line > 0)
        at = {at.line - 1, static_cast<int>(lineText(at.line - 1).size())};
    desiredX_ = -1;
    setCaret(at, select);
}

// With nothing selected, selects what one arrow step would pass over and deletes that, so at the
// edge of a line it joins two lines. An existing selection is deleted whichever the direction.
void ListBoxView::deleteBeside(bool forward) {
    if (caret_ == anchor_) {
        const Position at = caret_;
        QKeyEvent step(QEvent::KeyPress, forward ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        moveHorizontally(&step, true);
        // The caret could not move, so there is nothing on that side to delete.
        if (caret_ == at) return;
    }
    replaceSelection(QString());
}

void ListBoxView::copy() const {
    // With nothing selected the clipboard keeps what it had.
    if (caret_ != anchor_) QGuiApplication::clipboard()->setText(selectedText());
}

// Handles the platform's own shortcuts and returns false for other keys. keyPressEvent asks here
// first, before it reads the key as a move or as text.
bool ListBoxView::takeEditingKey(QKeyEvent* event) {
    if (event->matches(QKeySequence::SelectAll)) {
        // Set directly, as setCaret with `select` leaves the anchor where it is.
        anchor_ = {};
        setCaret({lineCount() - 1, static_cast<int>(lineText(lineCount() - 1).size())}, true);
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        copy();
        if (caret_ != anchor_) replaceSelection(QString());
    } else if (event->matches(QKeySequence::Paste)) {
        replaceSelection(QGuiApplication::clipboard()->text());
    } else {
        return false;
    }
    return true;
}

void ListBoxView::keyPressEvent(QKeyEvent* event) {
    if (takeEditingKey(event)) return;
    const bool select = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // One row fewer than fit, so that a row of context remains: 160 pixels with a spacing of 16
    // move by 9. It is at least 1, so that a very low box still moves.
    const int pageRows = std::max(1, static_cast<int>(contentHeight() / std::max(1, fontMetrics().lineSpacing())) - 1);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: return moveHorizontally(event, select);
    case Qt::Key_Up: return moveVertically(-1, select);
    case Qt::Key_Down: return moveVertically(1, select);
    case Qt::Key_PageUp: return moveVertically(-pageRows, select);
    case Qt::Key_PageDown: return moveVertically(pageRows, select);
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool end = event->key() == Qt::Key_End;
        desiredX_ = -1;
        if (control) return setCaret(end ? Position{lineCount() - 1, static_cast<int>(lineText(lineCount() - 1).size())}
                                         : Position{},
                                     select);
        // Without Ctrl, Home and End go to the edges of the wrapped row, not of the whole line.
        const std::unique_ptr<QTextLayout> layout = layoutOf(caret_.line);
        const QTextLine row = layout->lineAt(rowOf(*layout, caret_.column));
        int column = end ? row.textStart() + row.textLength() : row.textStart();
        // A wrapped row ends in the space it broke at; the caret stays before it.
        if (end && row.lineNumber() + 1 < layout->lineCount() && column > row.textStart()) --column;
        return setCaret({caret_.line, column}, select);
    }
    case Qt::Key_Backspace: return deleteBeside(false);
    case Qt::Key_Delete: return deleteBeside(true);
    case Qt::Key_Return:
    case Qt::Key_Enter: return replaceSelection(QStringLiteral("\n"));
    default: break;
    }
    const QString text = event->text();
    // Tab and other control characters are not printable, so they fall through to the base class.
    const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    if (printable && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return replaceSelection(text);
    // The base class ignores keys it has no use for, which lets the parent widget have them.
    QWidget::keyPressEvent(event);
}

void ListBoxView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    desiredX_ = -1;
    setCaret(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void ListBoxView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    // The anchor stays where the press put it, so dragging stretches the selection from there.
    setCaret(positionAt(event->position()), true);
}

// The word under the pointer, as text boxes select it.
void ListBoxView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    const Position at = positionAt(event->position());
    const std::unique_ptr<QTextLayout> layout = layoutOf(at.line);
    const int length = static_cast<int>(layout->text().size());
    // Grows both ways over letters and digits only: a double click at column 1 of "don't" selects
    // "don". With neither beside the pointer the selection stays empty.
    int start = at.column, end = at.column;
    while (start > 0 && layout->text().at(start - 1).isLetterOrNumber()) --start;
    while (end < length && layout->text().at(end).isLetterOrNumber()) ++end;
    anchor_ = {at.line, start};
    setCaret({at.line, end}, true);
}

void ListBoxView::wheelEvent(QWheelEvent* event) {
    // A wheel step is 120 units and turning towards the user is negative: -240 makes -2 steps,
    // which scrolls 6 rows down. Less than a full step goes to the base class.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return QWidget::wheelEvent(event);
    scrollRows(-steps * kWheelRows);
}

// Moves the view alone; the caret may end up outside it.
void ListBoxView::scrollToLine(int line) {
    top_ = {std::clamp(line, 0, lineCount() - 1), 0};
    update();
}

void ListBoxView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The caret is drawn only with the focus, so gaining it needs a repaint, as does losing it.
    update();
}

void ListBoxView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void ListBoxView::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text enters the lines, replacing the selection as typed text does; a
    // composition still under way changes nothing here.
    if (!event->commitString().isEmpty()) replaceSelection(event->commitString());
    event->accept();
}

QVariant ListBoxView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImCursorRectangle: return caretRectAt(caret_);
    // Only the caret's line is reported, so the cursor and anchor positions are columns within it.
    // An anchor on another line has no column there and is given as the caret's.
    case Qt::ImSurroundingText: return lineText(caret_.line);
    case Qt::ImCursorPosition: return caret_.column;
    case Qt::ImAnchorPosition: return anchor_.line == caret_.line ? anchor_.column : caret_.column;
    case Qt::ImCurrentSelection: return selectedText();
    default: return QWidget::inputMethodQuery(query);
    }
}
