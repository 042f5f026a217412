#pragma once
// The messages between the driver host and its helper VelDrvHost over their
// socket pair: each is a 32-bit little-endian length and that many bytes,
// built field by field. One request, one reply, in turn; while a driver
// call runs, the helper may send progress frames first, each answered by
// the host before the driver goes on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velcom32 {

// What the host asks the helper to do.
enum class HelperOp : std::uint8_t {
    Load = 1,         // path, key -> status, loader text
    GetMtrOnline = 2, // port, driver name, meter name -> result, driver name, meter name
    GetKey = 3,       // value -> result, value, identification
    ErrorCode = 4,    // -> result, number, class, system error
    GetErrorMsg = 5,  // -> result, message
    Unload = 6,       // -> result of JX_SetMtrOffline when online, else 0
    CallDriver = 7,   // DriverCall -> DriverReply
};

// What a message from the helper is: the reply that ends a request, or a
// progress message the driver sent (message, wParam, lParam -> the host's answer).
enum class HelperFrame : std::uint8_t { Reply = 0, Progress = 1 };

class WireWriter {
public:
    void U8(std::uint8_t v) { bytes_.push_back(static_cast<char>(v)); }
    void I16(std::int16_t v) { Raw(static_cast<std::uint32_t>(static_cast<std::uint16_t>(v)), 2); }
    void I32(std::int32_t v) { Raw(static_cast<std::uint32_t>(v), 4); }
    void I64(std::int64_t v)
    {
        Raw(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu), 4);
        Raw(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32), 4);
    }
    void Text(std::string_view text)
    {
        I32(static_cast<std::int32_t>(text.size()));
        bytes_.append(text);
    }
    const std::string& Bytes() const { return bytes_; }

private:
    void Raw(std::uint32_t v, int size)
    {
        for (int i = 0; i < size; ++i) {
            bytes_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    }
    std::string bytes_;
};

// Reads fields back; a short or malformed message sets Failed() and yields zeros.
class WireReader {
public:
    explicit WireReader(std::string_view bytes) : bytes_(bytes) {}
    std::uint8_t U8() { return static_cast<std::uint8_t>(Raw(1)); }
    std::int16_t I16() { return static_cast<std::int16_t>(static_cast<std::uint16_t>(Raw(2))); }
    std::int32_t I32() { return static_cast<std::int32_t>(Raw(4)); }
    std::int64_t I64()
    {
        const std::uint64_t low = Raw(4);
        const std::uint64_t high = Raw(4);
        return static_cast<std::int64_t>(low | (high << 32));
    }
    std::string Text()
    {
        const std::int32_t size = I32();
        if (size < 0 || static_cast<std::size_t>(size) > bytes_.size() - pos_) {
            failed_ = true;
            return {};
        }
        std::string text(bytes_.substr(pos_, static_cast<std::size_t>(size)));
        pos_ += static_cast<std::size_t>(size);
        return text;
    }
    bool Failed() const { return failed_; }

private:
    std::uint32_t Raw(int size)
    {
        if (bytes_.size() - pos_ < static_cast<std::size_t>(size)) {
            failed_ = true;
            return 0;
        }
        std::uint32_t v = 0;
        for (int i = 0; i < size; ++i) {
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        }
        pos_ += static_cast<std::size_t>(size);
        return v;
    }
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool failed_ = false;
};

// Whole messages over a socket; false when the peer has gone (or the message
// is larger than any the two sides exchange).
bool SendMessage(int fd, const std::string& bytes);
bool ReceiveMessage(int fd, std::string& bytes);

} // namespace velcom32
