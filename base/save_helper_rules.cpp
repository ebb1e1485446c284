#include "base/save_helper_rules.h"

#include <algorithm>
#include <array>
#include <exception>

#include "base/high_scores.h"
#include "base/latin1_text.h"
#include "base/number_syntax.h"

namespace {

constexpr size_t kMaxPlayerName = 5;
constexpr int kAccessDenied = 5;

// Codes whose table message differs from "I/O error %d". A platform error
// with one of these numbers keeps its "I/O error %d" through a status of its
// own, kPlatformErrorBase plus its place here.
constexpr std::array<int, 7> kCodesWithOwnMessage = {2, 3, 4, 5, 100, 101, 106};
constexpr int kPlatformErrorBase = 200;
constexpr int kHighestPlainCode = kPlatformErrorBase - 1;

bool isNameTheGameWrites(std::string_view name) {
    return name.size() <= kMaxPlayerName &&
           std::all_of(name.begin(), name.end(), [](char c) { return safeNameByte(c) == c; });
}

std::optional<int32_t> reachableScore(std::string_view text) {
    const std::optional<int32_t> value = parseNumber(text);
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

int saveAsHelper(const std::string& path, const SaveRequest& request) {
    try {
        appendScoreLine(path, request.playerName, request.score, ScoreFile::Links::refuse);
        return kSaveHelperSaved;
    } catch (const InOutFailure& failure) {
        return saveHelperExitStatus(failure);
    } catch (const std::exception&) {
        return kSaveHelperNotSaved;
    }
}

int saveHelperExitStatus(const InOutFailure& failure) {
    const int code = failure.code();
    if (failure.message() == InOutFailure::messageFor(code)) {
        if (code > 0 && code <= kHighestPlainCode) return code;
        return kSaveHelperNotSaved;
    }
    const auto place = std::find(kCodesWithOwnMessage.begin(), kCodesWithOwnMessage.end(), code);
    if (place == kCodesWithOwnMessage.end()) return kSaveHelperNotSaved;
    return kPlatformErrorBase + static_cast<int>(place - kCodesWithOwnMessage.begin());
}

std::optional<InOutFailure> failureFromSaveHelperStatus(int exitStatus) {
    if (exitStatus == kSaveHelperSaved) return std::nullopt;
    if (exitStatus > 0 && exitStatus <= kHighestPlainCode) return InOutFailure(exitStatus);
    const int place = exitStatus - kPlatformErrorBase;
    if (place >= 0 && place < static_cast<int>(kCodesWithOwnMessage.size()))
        return InOutFailure::platformError(kCodesWithOwnMessage[static_cast<size_t>(place)]);
    return InOutFailure(kAccessDenied);
}
