#pragma once
// The exceptions that carry every failure inside the drivers of the serial
// framework (VelMRD32 and the drivers that follow it). The error record
// (TErrorObj) turns each into a class and a number by its exact class, so a
// family's meter exception reports class 4 although it derives from the
// family's communication exception.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace beacon::serialdrv {

// The run time's exception: a message the caller can replace or extend.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }

private:
    std::string message_;
};

// Run-time errors the error record maps to class 1 with its own number.
class EOutOfMemory : public Exception {
    using Exception::Exception;
};
class EInvalidPointer : public Exception {
    using Exception::Exception;
};
class EDivByZero : public Exception {
    using Exception::Exception;
};
class ERangeError : public Exception {
    using Exception::Exception;
};
class EIntOverflow : public Exception {
    using Exception::Exception;
};
// A text that is no number, a BCD byte with a nibble above 9: class 1, -1.
class EConvertError : public Exception {
    using Exception::Exception;
};

inline constexpr char kRangeErrorText[] = "Range check error";

// A failed system call: the Win32 error code and "<context>: <system text>".
class WinAPIException : public Exception {
public:
    WinAPIException(uint32_t errorCode, std::string message) : Exception(std::move(message)), errorCode_(errorCode) {}
    uint32_t ErrorCode() const { return errorCode_; }

private:
    uint32_t errorCode_;
};

// Exceptions with a number of their own.
class NumberedException : public Exception {
public:
    NumberedException(int32_t number, std::string message) : Exception(std::move(message)), number_(number) {}
    int32_t Number() const { return number_; }

private:
    int32_t number_;
};

// The serial component's own failures: -101 read time-outs, -102 a bad stop
// bit value, line errors with the bit of the error word.
class ComportsException : public NumberedException {
    using NumberedException::NumberedException;
};

// One family of driver exceptions: logic and argument errors, communication
// errors, and meter errors (a kind of communication error).
#define BEACON_DRIVER_EXCEPTION_FAMILY(DLL, COMS, MTR)                                                                 \
    class DLL : public NumberedException {                                                                             \
        using NumberedException::NumberedException;                                                                    \
    };                                                                                                                 \
    class COMS : public NumberedException {                                                                            \
        using NumberedException::NumberedException;                                                                    \
    };                                                                                                                 \
    class MTR : public COMS {                                                                                          \
        using COMS::COMS;                                                                                              \
    };

BEACON_DRIVER_EXCEPTION_FAMILY(ETesseraDLLException, ETesseraComsException, ETesseraMtrException)
BEACON_DRIVER_EXCEPTION_FAMILY(MrdDLLException, MrdComsException, MrdMtrException)
BEACON_DRIVER_EXCEPTION_FAMILY(NervaDLLException, NervaComsException, NervaMtrException)
BEACON_DRIVER_EXCEPTION_FAMILY(eSendaroDLLException, eSendaroComsException, eSendaroMtrException)
BEACON_DRIVER_EXCEPTION_FAMILY(EBrisaDLLException, EBrisaComsException, EBrisaMtrException)

#undef BEACON_DRIVER_EXCEPTION_FAMILY

// The serial kit's exceptions, each with the kit's error code.
class EOpenComm : public NumberedException {
    using NumberedException::NumberedException;
};
class EAlreadyOpen : public EOpenComm {
    using EOpenComm::EOpenComm;
};
class EBadId : public EOpenComm {
    using EOpenComm::EOpenComm;
};
class EBaudRate : public EOpenComm {
    using EOpenComm::EOpenComm;
};
class ECommNotOpen : public EOpenComm {
    using EOpenComm::EOpenComm;
};
class EDefault : public EOpenComm {
    using EOpenComm::EOpenComm;
};
class EHardware : public EOpenComm {
    using EOpenComm::EOpenComm;
};
class ESerialIO : public NumberedException {
    using NumberedException::NumberedException;
};

} // namespace beacon::serialdrv
