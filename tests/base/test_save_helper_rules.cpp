/*
 * Checks the rules between the game and a helper that saves one score line on its behalf. A
 * request travels as two arguments, a name and a score, and is accepted only in the exact form the
 * game writes. The outcome travels back as an exit status, from which the game rebuilds the
 * failure with its code and message. The last test runs the save itself against different kinds of
 * path and checks the status, the bytes left and the time taken.
 */
#include "base/save_helper_rules.h"

#include "base/failure.h"
#include "tests/base/scores_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

std::optional<SaveRequest> requestFrom(const std::vector<std::string>& arguments) {
    // The views point into the caller's strings, which therefore have to outlive the call.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return saveRequestFromArguments(views);
}

}  // namespace

TEST(SaveHelperRules, acceptsOnlyALineTheGameItselfCouldWrite) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::optional<SaveRequest> request;
    };
    // The score must be in its one plain decimal form, so texts a number parser might take, such
    // as "+10", "010" or "$10", are refused here. The s suffix on the name with a NUL keeps the
    // byte in the string; without it the name would end at "Bo" and be a valid one. The limits are
    // tested from both sides: five bytes and six, 700 and 710.
    const Case cases[] = {
        {"a name and a score", {"Bob", "120"}, SaveRequest{"Bob", 120}},
        {"the empty name the game pads", {"", "0"}, SaveRequest{"", 0}},
        {"five bytes with spaces", {"A B C", "700"}, SaveRequest{"A B C", 700}},
        {"high Latin-1 bytes", {"\xE9l\xE8ve", "40"}, SaveRequest{"\xE9l\xE8ve", 40}},
        {"a name of six bytes", {"Player", "40"}, std::nullopt},
        {"a name of a path", {"/var/games/flurrybash/save.txt", "40"}, std::nullopt},
        {"a line feed in the name", {"Bo\nb", "40"}, std::nullopt},
        {"a carriage return in the name", {"Bob\r", "40"}, std::nullopt},
        {"a NUL in the name", {"Bo\0b"s, "40"}, std::nullopt},
        {"the end-of-data mark in the name", {"Bo\x1A", "40"}, std::nullopt},
        {"DEL in the name", {"Bo\x7F", "40"}, std::nullopt},
        {"a negative score", {"Bob", "-10"}, std::nullopt},
        {"a score above any game's", {"Bob", "710"}, std::nullopt},
        {"a huge score", {"Bob", "99999999999999999999"}, std::nullopt},
        {"a score that is no number", {"Bob", "abc"}, std::nullopt},
        {"an empty score", {"Bob", ""}, std::nullopt},
        {"a score with a plus sign", {"Bob", "+10"}, std::nullopt},
        {"a score with a leading zero", {"Bob", "010"}, std::nullopt},
        {"a score in hexadecimal", {"Bob", "$10"}, std::nullopt},
        {"a score with a space", {"Bob", " 10"}, std::nullopt},
        {"a score with a line end", {"Bob", "10\r\n"}, std::nullopt},
        {"no arguments", {}, std::nullopt},
        {"a name alone", {"Bob"}, std::nullopt},
        {"an extra argument naming a path", {"Bob", "40", "/tmp/save.txt"}, std::nullopt},
        {"an extra empty argument", {"Bob", "40", ""}, std::nullopt},
        {"two empty arguments", {"", ""}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(requestFrom(c.arguments), c.request) << c.what;
}

TEST(SaveHelperRules, theGamesOwnArgumentsAreAccepted) {
    // What the game's side builds, the helper's side must read back unchanged, including an empty
    // name, the top score and bytes above ASCII.
    for (const SaveRequest& request : {SaveRequest{"Playe", 0}, SaveRequest{"", 700}, SaveRequest{"\xFF\xA0", 350}}) {
        const std::vector<std::string> arguments = saveHelperArguments(request);
        EXPECT_EQ(requestFrom(arguments), request) << request.playerName;
    }
}

// The game shows the box it would have shown had it failed the same way.
TEST(SaveHelperRules, anExitStatusCarriesTheFailuresCodeAndMessage) {
    // Two kinds of failure share the one status: those with a code of their own and platform
    // errors. The same number may occur in both, so the kind has to survive the trip as well.
    const InOutFailure failures[] = {
        InOutFailure(IoCode::fileNotFound),
        InOutFailure(IoCode::invalidFilename),
        InOutFailure(IoCode::tooManyOpenFiles),
        InOutFailure(IoCode::accessDenied),
        InOutFailure(IoCode::diskFull),
        InOutFailure(IoCode::invalidNumericInput),
        PermissionFailure(),
        InOutFailure::platformError(2),
        InOutFailure::platformError(5),
        InOutFailure::platformError(11),
        InOutFailure::platformError(27),
        InOutFailure::platformError(28),
        InOutFailure::platformError(106),
        InOutFailure::platformError(133),
    };
    for (const InOutFailure& failure : failures) {
        const int status = saveHelperExitStatus(failure);
        EXPECT_NE(status, kSaveHelperSaved) << failure.message();
        EXPECT_GT(status, 0) << failure.message();
        // An exit status keeps just eight bits, so 256 would reach the parent process as 0.
        EXPECT_LT(status, 256) << failure.message();
        const std::optional<InOutFailure> told = failureFromSaveHelperStatus(status);
        // The check stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(told) << failure.message();
        EXPECT_EQ(told->code(), failure.code());
        EXPECT_EQ(told->message(), failure.message());
        EXPECT_EQ(told->isPlatformError(), failure.isPlatformError()) << failure.message();
    }
}

TEST(SaveHelperRules, onlyTheSavedStatusMeansSaved) {
    EXPECT_FALSE(failureFromSaveHelperStatus(kSaveHelperSaved));
    // A helper may also end with a status that stands for no particular failure. Even then the
    // game must get a failure with some text to show, and not take the save as done.
    for (int status : {kSaveHelperNotSaved, 1, 126, 127, 207, 255}) {
        const std::optional<InOutFailure> told = failureFromSaveHelperStatus(status);
        ASSERT_TRUE(told) << status;
        EXPECT_FALSE(told->message().empty()) << status;
    }
    EXPECT_EQ(failureFromSaveHelperStatus(kSaveHelperNotSaved)->message(), "File access denied");
}

TEST(SaveHelperRules, theHelpersSaveWritesNothingButOneLineToARegularFileAtThePath) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::string pathInDir;
        int status;
        // Left empty where there is nothing to compare; the bytes are then not read.
        std::string bytesAfter;  // of save.txt, or of the link's target
    };
    const std::string before = "Ann   700\r\n";
    // A successful save adds its line after the 11 bytes already there. The link and the FIFO are
    // both answered with 5, a missing file with 2 and a missing folder with 3.
    const Case cases[] = {
        {"a plain file", [&](const TempDir& d) { writeBytes(d.file("save.txt"), before); }, "save.txt", 0,
         before + "Bob   120\r\n"},
        {"a link to another file",
         [&](const TempDir& d) {
             // The link's target is an ordinary writable file, so a save that followed the link
             // would succeed and change its bytes.
             writeBytes(d.file("victim"), before);
             ::symlink(d.file("victim").c_str(), d.file("save.txt").c_str());
         },
         "save.txt", 5, before},
        {"a FIFO", [](const TempDir& d) { ::mkfifo(d.file("save.txt").c_str(), 0666); }, "save.txt", 5, ""},
        {"no file", [](const TempDir&) {}, "save.txt", 2, ""},
        {"no folder", [](const TempDir&) {}, "gone/save.txt", 3, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        c.prepare(dir);
        const auto start = Clock::now();
        EXPECT_EQ(saveAsHelper(dir.file(c.pathInDir), SaveRequest{"Bob", 120}), c.status) << c.what;
        // Opening a FIFO for writing normally waits until a reader appears, and none does here.
        // The limit of a second shows that the helper does not wait.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << c.what;
        // The target exists just in the link case, where it is the file to compare. The FIFO case
        // has no bytes to expect and so skips both reads, as reading a FIFO without a writer would
        // block the test.
        if (exists(dir.file("victim"))) {
            EXPECT_EQ(readBytes(dir.file("victim")), c.bytesAfter) << c.what;
        } else if (!c.bytesAfter.empty()) {
            EXPECT_EQ(readBytes(dir.file("save.txt")), c.bytesAfter) << c.what;
        }
    }
}
