#pragma once

#include <cstdint>
#include <memory>

#include <QWidget>

class ListBoxLines;
class QTextLayout;

// The list box Memo1 on screen, over the game's own lines: it lays out only
// the lines in view, however many there are. Long lines wrap at its width;
// it has no scroll bars but follows the caret. The player moves the caret
// with the mouse and the keys, selects, types, starts new lines with Enter,
// deletes, copies, cuts and pastes; every edit goes straight into the game's
// lines. Tab is left to the window.
class ListBoxView : public QWidget {
public:
    // A place in the text: a line and a column within it, in UTF-16 code
    // units, the way the toolkit's strings count.
    struct Position {
        int line = 0;
        int column = 0;
        auto operator<=>(const Position&) const = default;
    };

    explicit ListBoxView(QWidget* parent);
    ~ListBoxView() override;

    // The lines shown and edited; nullptr shows an empty box.
    void setLines(ListBoxLines* lines);
    // The game has changed the lines: the box shows them from the top, with
    // the caret at the start, as a text box given a new text does.
    void linesChanged();

    // Never less than one: an empty box has one empty line to type into.
    int lineCount() const;
    QString lineText(int line) const;

    Position caret() const { return caret_; }
    Position anchor() const { return anchor_; }
    // Moves the caret, keeping the anchor with `select`.
    void setCaret(Position to, bool select = false);
    QString selectedText() const;
    // Puts `text` where the selection is, or at the caret; a line break in
    // it starts a new line. The caret ends after it.
    void replaceSelection(const QString& text);

    // The whole text as one string with a line break between lines, in the
    // offsets assistive technology uses.
    int characterCount() const;
    int offsetOf(Position position) const;
    Position positionOfOffset(int offset) const;
    // Where a caret at `position` stands, one pixel wide and a row high, in
    // the box's coordinates; empty when that row is not in view.
    QRect caretRectAt(Position position) const;
    Position positionAt(QPointF point) const;
    // Scrolls so that `line` is the first line shown.
    void scrollToLine(int line);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    struct Row {
        int line;
        int row;
    };
    std::unique_ptr<QTextLayout> layoutOf(int line) const;
    int rowOf(const QTextLayout& layout, int column) const;
    qreal contentHeight() const;
    QPointF origin() const;
    void moveVertically(int rows, bool select);
    void moveHorizontally(QKeyEvent* event, bool select);
    void deleteBeside(bool forward);
    void ensureCaretVisible();
    void showRowLast(Row row);
    void scrollRows(int rows);
    bool takeEditingKey(QKeyEvent* event);
    void copy() const;
    void caretMoved();

    ListBoxLines* lines_ = nullptr;
    uint64_t shownVersion_ = 0;
    Position caret_;
    Position anchor_;
    qreal desiredX_ = -1;  // where up and down aim, kept while they repeat
    Row top_{0, 0};        // the first row in view
};
