#pragma once

#include <functional>
#include <string>
#include <stdexcept>

// A failure raised by game code and reported by the shell in the failure box.
// Game code never catches one; the shell catches each at the edge of the event
// that raised it and carries on.
class Failure : public std::runtime_error {
public:
    Failure(std::string kindName, const std::string& message);

    // The name of the failure's kind as the start-up failure box shows it.
    const std::string& kindName() const { return kindName_; }
    std::string message() const { return what(); }

private:
    std::string kindName_;
};

// The I/O result codes that carry a message of their own. A file step that
// fails for any other reason carries the platform's error number instead.
enum class IoCode : int {
    fileNotFound = 2,
    invalidFilename = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    readBeyondEndOfFile = 100,
    diskFull = 101,
    invalidNumericInput = 106,
};

struct IoCodeMessage {
    IoCode code;
    const char* message;
};

// Every IoCode with its message: the one list of them.
inline constexpr IoCodeMessage kIoCodeMessages[] = {
    {IoCode::fileNotFound, "File not found"},
    {IoCode::invalidFilename, "Invalid filename"},
    {IoCode::tooManyOpenFiles, "Too many open files"},
    {IoCode::accessDenied, "File access denied"},
    {IoCode::readBeyondEndOfFile, "Read beyond end of file"},
    {IoCode::diskFull, "Disk full"},
    {IoCode::invalidNumericInput, "Invalid numeric input"},
};

// A failed file step: an IoCode with its message, or a failure of the
// platform's file calls, reported by its error number as "I/O error %d" even
// where that number equals an IoCode.
class InOutFailure : public Failure {
public:
    explicit InOutFailure(IoCode code);
    static InOutFailure platformError(int errorNumber);

    int code() const { return code_; }
    bool isPlatformError() const { return platformError_; }

private:
    InOutFailure(int code, bool platformError, const std::string& message);
    int code_;
    bool platformError_;
};

// "File access denied" because the user may not write the file: a program
// holding more rights could still write it.
class PermissionFailure : public InOutFailure {
public:
    PermissionFailure();
};

// Hands the exception being handled to `report` as a Failure: a Failure as it
// is, running out of memory and any other standard exception as failures of
// their own kinds. Only for use inside a catch block for std::exception.
void reportCurrentException(const std::function<void(const Failure&)>& report);

// The failure box's text: the message, with a full stop appended when the
// message is not empty and its last character's code lies above the full stop.
std::string failureBoxText(const std::string& message);

// The text of the box for a failure during start-up, naming the program's
// file `moduleName`.
std::string startupFailureText(const Failure& failure, const std::string& moduleName);
