/*
 * Turns exceptions into the class id, number, system code and text that are copied out through
 * ERRORREC and a character buffer. SetFromException compares exact types: WinAPIException first,
 * then a table, two single cases and a second table, with EC_RUNTIME and -1 for the rest.
 * Win32Check works at the other end, raising WinAPIException from the code of a failed call.
 */
#include "drivers/serial/TErrorObj.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeindex>
#include <typeinfo>

#include "drivers/serial/DriverExceptions.h"
#include "platform/sys/WinError.h"

namespace beacon::serialdrv {
namespace {

struct Mapping {
    std::type_index type;
    int16_t classId;
    int16_t number; // 0: the exception's own number
};

// Tested in this order against the exact class of the exception.
const Mapping kNumbered[] = {
    {typeid(EOpenComm), EC_PORT, 0},
    {typeid(ESerialIO), EC_PORT, 0},
    {typeid(ETesseraComsException), EC_COMMS, 0},
    {typeid(ETesseraMtrException), EC_METER, 0},
    {typeid(ETesseraDLLException), EC_DLL, 0},
    {typeid(MrdComsException), EC_COMMS, 0},
    {typeid(MrdMtrException), EC_METER, 0},
    {typeid(MrdDLLException), EC_DLL, 0},
    {typeid(NervaComsException), EC_COMMS, 0},
    {typeid(NervaMtrException), EC_METER, 0},
    {typeid(NervaDLLException), EC_DLL, 0},
    {typeid(eSendaroComsException), EC_COMMS, 0},
    {typeid(eSendaroMtrException), EC_METER, 0},
    {typeid(eSendaroDLLException), EC_DLL, 0},
    {typeid(EBrisaComsException), EC_COMMS, 0},
    {typeid(EBrisaMtrException), EC_METER, 0},
    {typeid(EBrisaDLLException), EC_DLL, 0},
    {typeid(EBaudRate), EC_PORT, -12},
    {typeid(ECommNotOpen), EC_PORT, -3},
    {typeid(EDefault), EC_PORT, -5},
    {typeid(EHardware), EC_PORT, -10},
};

const Mapping kRunTime[] = {
    {typeid(EOutOfMemory), EC_RUNTIME, 5},    {typeid(std::bad_alloc), EC_RUNTIME, 5},
    {typeid(EInvalidPointer), EC_RUNTIME, 6}, {typeid(EDivByZero), EC_RUNTIME, 7},
    {typeid(ERangeError), EC_RUNTIME, 8},     {typeid(EIntOverflow), EC_RUNTIME, 9},
};

} // namespace

std::string SystemMessage(uint32_t code)
{
    const std::string text = platform::sys::Win32ErrorText(code);
    // An unknown code gives an empty string, which lets callers put their own wording in its
    // place.
    return text == "Unknown error." ? std::string() : text.substr(0, 256);
}

void Win32Check(bool ok, uint32_t lastError, const std::string& context)
{
    // A failure with code 0 does not throw, so a caller that has to stop there must supply a code,
    // as ComportObj::Open does.
    if (ok || lastError == 0) return;
    std::string text = SystemMessage(lastError);
    if (text.empty()) text = "Could not find Message for Error";
    throw WinAPIException(lastError, context + ": " + text.substr(0, 255));
}

void TErrorObj::Clear()
{
    ClassId = 0;
    Number = 0;
    SystemError = 0;
    Message.clear();
}

void TErrorObj::SetFromException(const std::exception& e)
{
    Message = e.what();
    // Gives the dynamic type, and it is compared exactly, so a class derived from a listed one
    // does not match. ComportsException is not listed: its time-out -101 ends as EC_RUNTIME with
    // -1, keeping its text.
    const std::type_index type(typeid(e));
    if (type == typeid(WinAPIException)) {
        const auto& w = static_cast<const WinAPIException&>(e);
        ClassId = EC_PORT;
        Number = 501;
        SystemError = w.ErrorCode();
        const std::string text = w.ErrorCode() != 0 ? SystemMessage(w.ErrorCode()) : std::string();
        // The system's own text replaces the thrown one, context included; without one the thrown
        // message stays.
        if (!text.empty()) Message = text;
        return;
    }
    for (const Mapping& m : kNumbered) {
        if (m.type != type) continue;
        ClassId = m.classId;
        // The cast is sound only while each type listed with 0 derives from NumberedException. The
        // number is narrowed to 16 bits.
        Number = m.number != 0 ? m.number : static_cast<int16_t>(static_cast<const NumberedException&>(e).Number());
        return;
    }
    if (type == typeid(EAlreadyOpen)) {
        ClassId = EC_PORT;
        Number = -2;
        // Fixed wording takes the place of the exception's text here and for EBadId.
        Message = "Device already open";
        return;
    }
    if (type == typeid(EBadId)) {
        ClassId = EC_COMMS;
        Number = 101;
        Message = "Comport not Open";
        return;
    }
    for (const Mapping& m : kRunTime) {
        if (m.type != type) continue;
        ClassId = m.classId;
        Number = m.number;
        return;
    }
    ClassId = EC_RUNTIME;
    Number = -1;
}

void TErrorObj::SetFromCurrentException()
{
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // inside a catch block; with no exception active, a bare throw ends the program.
        throw;
    } catch (const std::exception& e) {
        SetFromException(e);
    } catch (...) {
        Clear();
        ClassId = EC_RUNTIME;
        Number = -1;
        Message = "Unknown exception";
    }
}

void TErrorObj::CopyTo(ERRORREC& record) const
{
    record.number = Number;
    record.classId = ClassId;
    record.systemError = static_cast<int32_t>(SystemError);
}

void TErrorObj::CopyMessageTo(char* buffer) const
{
    // Leaves one byte for the terminator, so longer messages are cut; buffer must hold
    // JX_ERROR_TEXT_SIZE bytes.
    const size_t n = std::min(Message.size(), size_t{JX_ERROR_TEXT_SIZE - 1});
    std::memcpy(buffer, Message.data(), n);
    buffer[n] = '\0';
}

} // namespace beacon::serialdrv
