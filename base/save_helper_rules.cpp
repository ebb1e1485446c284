/*
 * Carries a save request across a process boundary and its outcome back. saveHelperArguments and
 * saveRequestFromArguments are the two ends of the way in; saveHelperExitStatus and
 * failureFromSaveHelperStatus are the two ends of the way out. Both status functions rely on the
 * order of kIoCodeMessages, so game and helper must agree on that table.
 */
#include "base/save_helper_rules.h"

#include <algorithm>
#include <iterator>
#include <exception>

#include "base/high_scores.h"
#include "base/latin1_text.h"
#include "base/number_syntax.h"

namespace {

constexpr size_t kMaxPlayerName = 5;

// A platform error whose number equals an IoCode keeps its "I/O error %d"
// through a status of its own: kPlatformErrorBase plus the code's place in
// kIoCodeMessages. Every other failure's status is its code.
constexpr int kPlatformErrorBase = 200;
constexpr int kHighestPlainCode = kPlatformErrorBase - 1;
// Keeps the highest status, 200 plus the last place, below 250, so it cannot be mistaken for
// kSaveHelperNotSaved.
static_assert(kPlatformErrorBase + std::size(kIoCodeMessages) <= kSaveHelperNotSaved);

// The place of `code` in kIoCodeMessages, or -1 when it is no IoCode.
int placeOfIoCode(int code) {
    for (size_t place = 0; place < std::size(kIoCodeMessages); ++place)
        if (static_cast<int>(kIoCodeMessages[place].code) == code) return static_cast<int>(place);
    return -1;
}

bool isNameTheGameWrites(std::string_view name) {
    return name.size() <= kMaxPlayerName &&
           std::none_of(name.begin(), name.end(), isControlByte);
}

std::optional<int32_t> reachableScore(std::string_view text) {
    const std::optional<int32_t> value = parseNumber(text);
    // Comparing with numberText refuses other spellings parseNumber accepts: "007", "+7" and "$7"
    // all give 7, but only "7" matches its own text.
    if (!value || numberText(*value) != text || *value < 0 || *value > kHighestReachableScore) return std::nullopt;
    return value;
}

}  // namespace

std::vector<std::string> saveHelperArguments(const SaveRequest& request) {
    return {request.playerName, numberText(request.score)};
}

std::optional<SaveRequest> saveRequestFromArguments(std::span<const std::string_view> arguments) {
    if (arguments.size() != 2 || !isNameTheGameWrites(arguments[0])) return std::nullopt;
    const std::optional<int32_t> score = reachableScore(arguments[1]);
    if (!score) return std::nullopt;
    return SaveRequest{std::string(arguments[0]), *score};
}

int saveAsHelper(const std::string& path, const SaveRequest& request, const std::function<void()>& onceOpen) {
    try {
        // An exception from onceOpen also ends up in the handlers below, so one derived from
        // std::exception gives kSaveHelperNotSaved.
        appendScoreLine(path, request.playerName, request.score, ScoreFile::Links::refuse, onceOpen);
        return kSaveHelperSaved;
    } catch (const InOutFailure& failure) {
        return saveHelperExitStatus(failure);
    } catch (const std::exception&) {
        return kSaveHelperNotSaved;
    }
}

int saveHelperExitStatus(const InOutFailure& failure) {
    const int code = failure.code();
    const int place = placeOfIoCode(code);
    // Must come before the plain range: a platform error sharing its number with an IoCode would
    // otherwise be read back as that IoCode. At place 3 it becomes 203, and the reader takes 200
    // off again.
    if (failure.isPlatformError() && place >= 0) return kPlatformErrorBase + place;
    if (code > 0 && code <= kHighestPlainCode) return code;
    return kSaveHelperNotSaved;
}

std::optional<InOutFailure> failureFromSaveHelperStatus(int exitStatus) {
    if (exitStatus == kSaveHelperSaved) return std::nullopt;
    if (exitStatus > 0 && exitStatus <= kHighestPlainCode) {
        if (placeOfIoCode(exitStatus) >= 0) return InOutFailure(static_cast<IoCode>(exitStatus));
        return InOutFailure::platformError(exitStatus);
    }
    const int place = exitStatus - kPlatformErrorBase;
    // Status 250 gives place 50, which the static_assert keeps outside the table, so a refusal
    // falls through to accessDenied, as do negative statuses.
    if (place >= 0 && place < static_cast<int>(std::size(kIoCodeMessages)))
        return InOutFailure::platformError(static_cast<int>(kIoCodeMessages[place].code));
    return InOutFailure(IoCode::accessDenied);
}
