/*
 * Checks the texts made from a program path or a failure: the application title, the text of the
 * failure box, the messages of file errors and the report of a failed start. Where there are many
 * inputs, a local table pairs each with its expected text, and one loop runs them all. The tests
 * share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "base/app_title.h"
#include "base/failure.h"

TEST(AppTitle, isTheFileNameUpToItsFirstFullStopWithTheRestInLowerCase) {
    struct Case {
        const char* path;
        const char* title;
    };
    // In the first row the directories go, the name is cut at its first full stop, and all but the
    // first letter are lowered: ABC.EXE, ABC, Abc. A full stop in a directory name does not count,
    // and a name that starts with one leaves nothing.
    const Case cases[] = {
        {"/usr/games/ABC.EXE", "Abc"},
        {"abc.def.exe", "abc"},
        {"/opt/FlurryBASH", "Flurrybash"},
        {"/usr/bin/flurrybash", "flurrybash"},
        {"/home/x/build.dir/game", "game"},
        {"/usr/bin/.hidden", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(appTitleFromPath(c.path), c.title) << c.path;
}

TEST(FailureBox, addsAFullStopOnlyAfterCharactersAboveIt) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // "Above" means the character code: the full stop is 46, so a comma (44) or an exclamation
    // mark (33) gets nothing added, while a question mark (63) does.
    const Case cases[] = {
        {"File not found", "File not found."},
        {"Done.", "Done."},
        {"one, two,", "one, two,"},
        {"Stop!", "Stop!"},
        {"(aside)", "(aside)"},
        {"trailing ", "trailing "},
        {"I/O error 28", "I/O error 28."},
        {"Really?", "Really?."},
        {"Note:", "Note:."},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(failureBoxText(c.message), c.shown) << '"' << c.message << '"';
}

TEST(FailureMessages, fileStepsCarryTheirTableMessage) {
    struct Case {
        int code;
        const char* message;
    };
    const Case cases[] = {{2, "File not found"},      {3, "Invalid filename"},
                          {4, "Too many open files"}, {5, "File access denied"},
                          {100, "Read beyond end of file"}, {101, "Disk full"},
                          {106, "Invalid numeric input"}};
    for (const Case& c : cases) {
        const InOutFailure failure(static_cast<IoCode>(c.code));
        EXPECT_EQ(failure.message(), c.message);
        EXPECT_EQ(failure.code(), c.code);
        EXPECT_FALSE(failure.isPlatformError());
    }
    EXPECT_EQ(InOutFailure::platformError(28).message(), "I/O error 28");
    // A platform error number that happens to equal a table code keeps its own message.
    EXPECT_EQ(InOutFailure::platformError(5).message(), "I/O error 5");
    EXPECT_EQ(InOutFailure::platformError(106).code(), 106);
    EXPECT_TRUE(InOutFailure::platformError(106).isPlatformError());
}

TEST(StartupFailure, namesKindModuleAndMessageWithItsOwnFullStopRule) {
    EXPECT_EQ(startupFailureText(Failure("EInvalidGraphic", "Bitmap image is not valid"), "flurrybash"),
              "Exception EInvalidGraphic in module flurrybash at 00000000.\r\nBitmap image is not valid.\r\n");
    EXPECT_EQ(startupFailureText(Failure("EFOpenError", "Gone?"), "flurrybash"),
              "Exception EFOpenError in module flurrybash at 00000000.\r\nGone?.\r\n");
    EXPECT_EQ(startupFailureText(Failure("E", "Done."), "m"), "Exception E in module m at 00000000.\r\nDone.\r\n");
    // An empty message gets no full stop, but its line break stays.
    EXPECT_EQ(startupFailureText(Failure("E", ""), "m"), "Exception E in module m at 00000000.\r\n\r\n");
}
