#pragma once

#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>

#include "game/elements.h"

// The accessible object of a text control the player edits: its text and its
// edits through the toolkit's interfaces for them, the role its element's row
// gives it (a field is told as the editable text box it is), and its text
// editable and selectable. Its text is one run of no attributes, which a
// reader that reads a line run by run reads whole. Insertion and deletion are
// replacements.
class TextControlAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    TextControlAccessible(QWidget* widget, Element element);
    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString attributes(int offset, int* start, int* end) const override;
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
};

// A stretch of text on its own, for the toolkit's rules of where characters,
// words, sentences and lines begin and end. At the very end of the text
// nothing is there, whatever the boundary: the toolkit's own rule never
// returns from a word or a sentence asked for there, which a reader does
// when the caret reaches the end.
class TextStretch : public QAccessibleTextInterface {
public:
    explicit TextStretch(QString text) : text_(std::move(text)) {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return text_.mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(text_.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override;

private:
    QString text_;
};
