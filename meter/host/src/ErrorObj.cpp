/*
 * Turns the exception being handled into the error record that callers can query: message, class,
 * number and system error. SetFromCurrentException clears the record and fills it according to the
 * exception's type, with SetRunTime serving the run-time failures. TheErrorObj hands out one
 * object for the whole process, so a new failure replaces the last one.
 */
#include "ErrorObj.h"

#include <cerrno>
#include <new>
#include <stdexcept>

#include "ENewConvError.h"
#include "OldException.h"
#include "VelComConException.h"
#include "drivers/api/JxDriverApi.h"
#include "platform/com/SystemMessages.h"
#include "platform/sys/Utf.h"

namespace velcom32 {

namespace {

constexpr std::size_t kSystemTextChars = 256;

// Class-1 numbers of run-time failures.
constexpr std::int16_t kOutOfMemory = 5;
constexpr std::int16_t kRangeError = 8;
constexpr std::int16_t kIntegerOverflow = 9;
constexpr std::int16_t kOtherRunTimeError = -1;

} // namespace

void ErrorObj::Clear()
{
    *this = ErrorObj{};
}

std::string ErrorObj::SystemText(std::int32_t systemError)
{
    if (systemError == 0) {
        return {};
    }
    // The table is searched by HRESULT, so system error 2 is looked up as 0x80070002.
    auto text = platform::com::SystemMessageTable().FindMessage(
        static_cast<std::uint32_t>(HRESULT_FROM_WIN32(static_cast<std::uint32_t>(systemError))));
    if (!text) {
        return {};
    }
    return std::string(platform::sys::Utf8Prefix(*text, kSystemTextChars));
}

void ErrorObj::SetFromCurrentException()
{
    // Saved first, since the calls below may change errno.
    const int lastError = errno;
    Clear();
    hostError = true;
    try {
        // Rethrows the exception in flight, so this may only be called from inside a catch
        // handler; elsewhere `throw;` ends the program. The specific standard types must stay
        // ahead of std::exception, which would catch them too.
        throw;
    } catch (const OldException& e) {
        message = e.Message();
        classId = e.ClassId();
        number = e.Number();
        systemError = e.SystemError();
        systemText = SystemText(systemError);
        hostError = false;
    } catch (const VelComConException& e) {
        message = e.Message();
        classId = EC_DLL;
        number = e.Number();
    } catch (const HostException& e) {
        SetRunTime(kOtherRunTimeError, e.Message().c_str(), 0);
    } catch (const std::bad_alloc& e) {
        SetRunTime(kOutOfMemory, e.what(), lastError);
    } catch (const std::out_of_range& e) {
        // A HostList position outside the list arrives here and becomes number 8.
        SetRunTime(kRangeError, e.what(), lastError);
    } catch (const std::overflow_error& e) {
        SetRunTime(kIntegerOverflow, e.what(), lastError);
    } catch (const std::exception& e) {
        SetRunTime(kOtherRunTimeError, e.what(), lastError);
    }
}

void ErrorObj::SetRunTime(std::int16_t runTimeNumber, const char* text, std::int32_t lastError)
{
    message = text;
    classId = EC_RUNTIME;
    number = runTimeNumber;
    systemError = lastError;
}

ErrorObj& TheErrorObj()
{
    static ErrorObj errorObj;
    return errorObj;
}

} // namespace velcom32
