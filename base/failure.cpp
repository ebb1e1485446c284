/*
 * Builds failures and words them for the boxes. An InOutFailure takes its message from
 * kIoCodeMessages or, for a platform error, from the number alone, and hands it down to Failure.
 * reportCurrentException brings other standard exceptions into that same form.
 */
#include "base/failure.h"

#include <new>
#include <utility>

Failure::Failure(std::string kindName, const std::string& message)
    : std::runtime_error(message), kindName_(std::move(kindName)) {}

namespace {

std::string messageOf(IoCode code) {
    for (const IoCodeMessage& entry : kIoCodeMessages)
        if (entry.code == code) return entry.message;
    return "I/O error " + std::to_string(static_cast<int>(code));
}

}  // namespace

InOutFailure::InOutFailure(IoCode code) : InOutFailure(static_cast<int>(code), false, messageOf(code)) {}

// The flag alone tells platform error 2 from IoCode::fileNotFound, since both store code 2.
InOutFailure::InOutFailure(int code, bool platformError, const std::string& message)
    : Failure("EInOutError", message), code_(code), platformError_(platformError) {}

InOutFailure InOutFailure::platformError(int errorNumber) {
    return InOutFailure(errorNumber, true, "I/O error " + std::to_string(errorNumber));
}

PermissionFailure::PermissionFailure() : InOutFailure(IoCode::accessDenied) {}

void reportCurrentException(const std::function<void(const Failure&)>& report) {
    try {
        // Rethrows the exception in flight so that the handlers can sort it by type;
        // std::bad_alloc must stand before its base std::exception.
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
    // "Disk full" gains a stop, a message ending in "!" or ")" does not.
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
