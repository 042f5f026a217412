#pragma once
// The Tessera's data frames (STX, LEN, data, check byte, ETX or EOT), the
// test that a collected reply holds its whole frame, and the meter's status
// word. Pure functions: the connection and the simulated meter share them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace beacon::tessera {

inline constexpr uint8_t SOH = 0x01;
inline constexpr uint8_t STX = 0x02;
inline constexpr uint8_t ETX = 0x03;
inline constexpr uint8_t EOT = 0x04;
inline constexpr uint8_t ACK = 0x06;
inline constexpr uint8_t VT = 0x0B;
inline constexpr uint8_t FF = 0x0C;
inline constexpr uint8_t CR = 0x0D;
inline constexpr uint8_t SO = 0x0E;
inline constexpr uint8_t NAK = 0x15;
inline constexpr uint8_t GS = 0x1D;

// 0x6E XOR every data byte.
uint8_t CheckByte(std::string_view data);

// One frame of at most 255 data bytes, ended by ETX (more follow) or EOT.
std::string EncodeFrame(std::string_view data, bool last);

// Whether a reply collected so far is complete for the given end bytes. A
// frame is taken by its LEN, so a LEN or data byte that equals an end byte
// never ends the reply early: with an STX before the first end byte, the
// reply is complete once the whole frame is in and an end byte follows its
// check byte (the frame's own ETX or EOT counts). Without one, an end byte
// anywhere from the second byte on completes it. `from` is where the search
// starts (1 after an ACK, 0 for a reply that begins with its frame).
bool ReplyComplete(std::string_view reply, std::string_view endBytes, size_t from = 1);

// One frame parsed from a raw reply.
struct ParsedFrame {
    uint8_t length = 0;
    uint8_t data[255] = {};
    bool more = false; // ended by ETX
};

// Parses the first frame of the reply: no STX or a frame shorter than its
// LEN is meter error 502, a wrong check byte 504.
ParsedFrame ParseFrame(std::string_view reply);

// The meter's status word after a refusal: nothing for 0x2100 or more or the
// low byte 0xFF (the first contact); otherwise the meter error of the low
// byte's row.
void RaiseStatus(uint16_t word);

} // namespace beacon::tessera
