#include "base/failure.h"

#include <new>
#include <utility>

Failure::Failure(std::string kindName, const std::string& message)
    : std::runtime_error(message), kindName_(std::move(kindName)) {}

InOutFailure::InOutFailure(int code) : InOutFailure(code, messageFor(code)) {}

InOutFailure::InOutFailure(int code, const std::string& message) : Failure("EInOutError", message), code_(code) {}

InOutFailure InOutFailure::platformError(int errorNumber) {
    return InOutFailure(errorNumber, "I/O error " + std::to_string(errorNumber));
}

std::string InOutFailure::messageFor(int code) {
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

PermissionFailure::PermissionFailure() : InOutFailure(5) {}

ConvertFailure::ConvertFailure(const std::string& text)
    : Failure("EConvertError", "'" + text + "' is not a valid integer value") {}

AbortFailure::AbortFailure() : Failure("EAbort", "Operation aborted") {}

void reportCurrentException(const std::function<void(const Failure&)>& report) {
    try {
        throw;
    } catch (const Failure& failure) {
        report(failure);
    } catch (const std::bad_alloc&) {
        report(Failure("EOutOfMemory", "Out of memory"));
    } catch (const std::exception& other) {
        report(Failure("Exception", other.what()));
    }
}

std::string failureBoxText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

std::string startupFailureText(const Failure& failure, const std::string& moduleName) {
    const std::string message = failure.message();
    const bool needsStop = !message.empty() && message.back() != '.';
    return "Exception " + failure.kindName() + " in module " + moduleName + " at 00000000.\r\n" + message +
           (needsStop ? "." : "") + "\r\n";
}
