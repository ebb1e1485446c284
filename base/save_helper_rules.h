#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"

// What the save helper accepts and what its exit status tells. The helper is
// the one program that may write the shared score file on a player's behalf;
// the game hands it a line only when it may not write the file itself.

// The best score a game can reach: every hippie of every round hit. The game's
// rounds are checked against it when the game is built.
inline constexpr int32_t kHighestReachableScore = 700;

// One line to save, exactly as the game would write it itself.
struct SaveRequest {
    std::string playerName;  // Latin-1, at most five bytes, no control byte
    int32_t score = 0;

    bool operator==(const SaveRequest&) const = default;
};

// The arguments after the program's name that ask for `request`.
std::vector<std::string> saveHelperArguments(const SaveRequest& request);

// The request in the arguments after the program's name: exactly a name and
// a score. Empty for anything the game itself could not have written: a name
// longer than five bytes or holding a control byte, or a score other than the
// plain decimal text of a whole number from 0 to kHighestReachableScore.
std::optional<SaveRequest> saveRequestFromArguments(std::span<const std::string_view> arguments);

// Exit statuses besides those that carry an I/O result code.
inline constexpr int kSaveHelperSaved = 0;
// Refused, or failed without an I/O result code.
inline constexpr int kSaveHelperNotSaved = 250;

// Appends the requested line to the score file at `path`, refusing a link
// there, and tells the outcome as the helper's exit status. `onceOpen` runs
// once the files are open and before anything is written (ScoreFile); when it
// throws, nothing is written.
int saveAsHelper(const std::string& path, const SaveRequest& request, const std::function<void()>& onceOpen = {});

// The exit status that carries `failure`, never kSaveHelperSaved.
int saveHelperExitStatus(const InOutFailure& failure);

// The failure a helper's exit status tells of, with the code and message the
// game would have shown had it failed the same way itself. Empty for a save;
// "File access denied" for a refusal and for a status no helper gives.
std::optional<InOutFailure> failureFromSaveHelperStatus(int exitStatus);
