#pragma once
// Line settings, time-outs and status bits of a serial port, shaped like the
// Win32 device control block and time-out block the drivers were written for.

#include <cstdint>

namespace platform::serial {

enum class Parity : uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : uint8_t { One, OneAndHalf, Two };
// DTR and RTS control modes; only Disable and Enable are driven by software here.
enum class DtrControl : uint8_t { Disable, Enable, Handshake };
enum class RtsControl : uint8_t { Disable, Enable, Handshake, Toggle };

struct LineSettings {
    uint32_t baud = 9600;
    uint8_t dataBits = 8; // 5 to 8
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;
    DtrControl dtrControl = DtrControl::Enable;
    RtsControl rtsControl = RtsControl::Enable;
    bool operator==(const LineSettings&) const = default;
};

// Read: the total time-out of one read is readTotalMultiplierMs * count +
// readTotalConstantMs (none when both are 0); readIntervalMs bounds the gap
// between two bytes once the first arrived (0 = unused). Interval kMaxDword
// with both totals 0 returns at once with what is queued.
struct Timeouts {
    uint32_t readIntervalMs = 0;
    uint32_t readTotalMultiplierMs = 0;
    uint32_t readTotalConstantMs = 0;
    uint32_t writeTotalMultiplierMs = 0;
    uint32_t writeTotalConstantMs = 0;
};

inline constexpr uint32_t kMaxDword = 0xFFFFFFFFu;

// Line error bits reported (and cleared) by Port::clearErrors.
inline constexpr uint32_t CE_RXOVER = 0x0001;
inline constexpr uint32_t CE_OVERRUN = 0x0002;
inline constexpr uint32_t CE_RXPARITY = 0x0004;
inline constexpr uint32_t CE_FRAME = 0x0008;
inline constexpr uint32_t CE_BREAK = 0x0010;

// Modem status bits reported by Port::modemStatus.
inline constexpr uint32_t MS_CTS_ON = 0x0010;
inline constexpr uint32_t MS_DSR_ON = 0x0020;
inline constexpr uint32_t MS_RING_ON = 0x0040;
inline constexpr uint32_t MS_RLSD_ON = 0x0080;

// Purge flags.
inline constexpr uint32_t PURGE_TXABORT = 0x0001;
inline constexpr uint32_t PURGE_RXABORT = 0x0002;
inline constexpr uint32_t PURGE_TXCLEAR = 0x0004;
inline constexpr uint32_t PURGE_RXCLEAR = 0x0008;

// The Windows error codes a failed port call leaves as its last error.
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_GEN_FAILURE = 31;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_INVALID_NAME = 123;

struct QueueCounts {
    uint32_t inQueue = 0;
    uint32_t outQueue = 0;
};

} // namespace platform::serial
