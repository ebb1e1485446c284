#pragma once

#include <QAccessible>
#include <QString>

#include <gtest/gtest.h>

// Asks `text` for the character, word, sentence, paragraph and line before,
// at and after every offset, its end included, as a reader may: each call
// must return, and the text at an offset is the text between the offsets it
// gives.
inline void expectAnAnswerAtEveryOffset(QAccessibleTextInterface& text) {
    using B = QAccessible::TextBoundaryType;
    for (B type : {B::CharBoundary, B::WordBoundary, B::SentenceBoundary, B::ParagraphBoundary, B::LineBoundary,
                   B::NoBoundary})
        for (int offset = 0; offset <= text.characterCount(); ++offset) {
            int start = -9, end = -9;
            text.textBeforeOffset(offset, type, &start, &end);
            text.textAfterOffset(offset, type, &start, &end);
            const QString at = text.textAtOffset(offset, type, &start, &end);
            if (start >= 0) {
                EXPECT_EQ(at, text.text(start, end)) << type << " at " << offset;
            }
        }
}
