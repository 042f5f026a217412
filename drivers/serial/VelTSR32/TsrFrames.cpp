/*
 * Builds, recognises and parses the meter's data frames and turns its status word into an
 * exception. EncodeFrame and ParseFrame share CheckByte, so a frame made by one passes the test of
 * the other. ReplyComplete can be asked while bytes are still being collected; ParseFrame needs
 * the finished reply and throws on one cut short inside the frame. Nothing is kept between calls.
 */
#include "drivers/serial/VelTSR32/TsrFrames.h"

#include <cstring>

#include "drivers/serial/DriverExceptions.h"

namespace beacon::tessera {

using serialdrv::eSendaroMtrException;
using serialdrv::ETesseraMtrException;

uint8_t CheckByte(std::string_view data)
{
    // The seed is part of the result: no data gives 0x6E, the single byte 0x41 gives 0x2F.
    uint8_t check = 0x6E;
    for (const char c : data)
        check ^= static_cast<uint8_t>(c);
    return check;
}

std::string EncodeFrame(std::string_view data, bool last)
{
    std::string frame;
    frame.reserve(data.size() + 4);
    frame += static_cast<char>(STX);
    // One byte holds the length; 256 bytes of data would be announced as 0.
    frame += static_cast<char>(data.size());
    frame.append(data);
    frame += static_cast<char>(CheckByte(data));
    frame += static_cast<char>(last ? EOT : ETX);
    return frame;
}

bool ReplyComplete(std::string_view reply, std::string_view endBytes, size_t from)
{
    for (size_t i = from; i < reply.size(); ++i) {
        const char c = reply[i];
        if (c == static_cast<char>(STX)) {
            if (i + 1 >= reply.size())
                return false;
            // Index of the first byte past the check byte: STX at 1 with LEN 2 has its data at 3
            // and 4 and the check byte at 5, so the search for an end byte starts at 6.
            const size_t end = i + 3 + static_cast<uint8_t>(reply[i + 1]);
            for (size_t j = end; j < reply.size(); ++j)
                if (endBytes.find(reply[j]) != std::string_view::npos)
                    return true;
            return false;
        }
        if (endBytes.find(c) != std::string_view::npos)
            return true;
    }
    return false;
}

ParsedFrame ParseFrame(std::string_view reply)
{
    const size_t stx = reply.find(static_cast<char>(STX));
    if (stx == std::string_view::npos || stx + 1 >= reply.size())
        throw ETesseraMtrException(502, "Incorrect character from meter");
    ParsedFrame frame;
    frame.length = static_cast<uint8_t>(reply[stx + 1]);
    if (frame.length == 0)
        return frame; // an empty reply: no check byte to test
    // The 3 stands for STX, LEN and the check byte; once this test has passed, the check byte read
    // below lies inside the reply.
    if (reply.size() < stx + 3 + frame.length)
        throw ETesseraMtrException(502, "Incorrect character from meter");
    const std::string_view data = reply.substr(stx + 2, frame.length);
    if (static_cast<uint8_t>(reply[stx + 2 + frame.length]) != CheckByte(data))
        throw ETesseraMtrException(504, "Invalid CRC of Data from meter");
    std::memcpy(frame.data, data.data(), data.size());
    const size_t after = stx + 3 + frame.length;
    // A reply that stops right after the check byte reads as the last frame, as one with EOT does.
    frame.more = after < reply.size() && reply[after] == static_cast<char>(ETX);
    return frame;
}

namespace {

struct StatusRow {
    uint8_t lowByte;
    int16_t number;
    const char* text;
};

constexpr StatusRow kStatusRows[] = {
    {0x00, 534, "Status value is OK"},
    {0x90, 513, "Internal Monitor Communication Error"},
    {0x91, 514, "ASIC failed to initialize"},
    {0x92, 515, "EEPROM failure"},
    {0xA0, 516, "No EOT found for data block"},
    {0xA1, 517, "CRC error for transmission"},
    {0xA2, 518, "Data packet error (No STX character or too many bytes in packet)"},
    {0xA3, 519, "Parity, framing error, Baud rate mismatch"},
    {0xB0, 520, "Missing parameter"},
    {0xB1, 521, "Illegal number format"},
    {0xB2, 522, "Illegal floating number format"},
    {0xB3, 523, "Illegal time format"},
    {0xB4, 524, "Illegal date format"},
    {0xB5, 525, "Illegal flag format"},
    {0xC0, 526, "Illegal function"},
    {0xC1, 527, "Number out of range"},
    {0xC2, 528, "Illegal time"},
    {0xC3, 529, "Illegal date"},
    {0xC4, 530, "Illegal string length"},
    {0xD0, 531, "Parameters do not make sense or Parameters are incorrect"},
    {0xD1, 532, "No data records in memory"},
    {0xFB, 508, "Communications time-out occurred"},
    {0xFC, 509, "Feature not implemented"},
    {0xFD, 510, "Aborted Command"},
    {0xFE, 511, "Unrecognized command"},
    {0xFF, 0, "Inital instrument communication"},
};

} // namespace

void RaiseStatus(uint16_t word)
{
    if (word >= 0x2100)
        return;
    const uint8_t low = static_cast<uint8_t>(word & 0xFF);
    for (const StatusRow& row : kStatusRows) {
        if (row.lowByte != low)
            continue;
        // Number 0 marks the one row that ends without an exception. The 0x00 row does have a
        // number, so the word 0x2000 throws 534.
        if (row.number != 0)
            throw eSendaroMtrException(row.number, row.text);
        return;
    }
    throw eSendaroMtrException(533, "Status value is undefined");
}

} // namespace beacon::tessera
