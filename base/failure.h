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

// A failed file step, carrying the I/O result code and its message.
class InOutFailure : public Failure {
public:
    explicit InOutFailure(int code);
    int code() const { return code_; }

    // A failure of the platform's file calls, reported by its own error
    // number as "I/O error %d" even where that number is also a table code.
    static InOutFailure platformError(int errorNumber);

    static std::string messageFor(int code);

private:
    InOutFailure(int code, const std::string& message);
    int code_;
};

// "File access denied" because the user may not write the file: a program
// holding more rights could still write it.
class PermissionFailure : public InOutFailure {
public:
    PermissionFailure();
};

// A text that should have been a whole number.
class ConvertFailure : public Failure {
public:
    explicit ConvertFailure(const std::string& text);
};

// Cancels an operation without telling the user: the shell drops it silently.
class AbortFailure : public Failure {
public:
    AbortFailure();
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
