/*
 * Plays the meter as a state machine fed one byte at a time: receive() passes each byte to the
 * current state, and expect() sets the next state with its deadline. A finished command line goes
 * through endCommandLine() to answer(), or first through dataByte() when a set-up text follows;
 * sendFrame() then sends one line per ACK. The exchange fields belong to the line's handler and
 * need no lock, while lines, faults, profile and command log are shared with the test under
 * mutex_. That mutex is not recursive, so code holding it must not call faults() or another
 * locking method.
 */
#include "drivers/framedtext/tests/sim/FramedMeterSimulator.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "drivers/framedtext/FrameCodec.h"

namespace beacon::framedtext::sim {
namespace {

// How long the meter waits for the next byte of a command line, for the
// first and each further byte of a data frame, and for the reply to a frame.
constexpr int64_t kCommandByteMs = 2000;
// Also granted after a data frame was answered, for the next frame or for the repeat of a refused
// one.
constexpr int64_t kDataFrameStartMs = 6000;
constexpr int64_t kDataByteMs = 1000;
constexpr int64_t kFrameReplyMs = 3000;

// Empty fields are kept and the result has at least one part, so positions stay fixed: "S", TAB,
// TAB, "1" gives "S", "" and "1".
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return parts;
        start = tab + 1;
    }
}

// Undoes the joining with CR in dataByte(). An empty text gives one empty line, so an empty set-up
// item is still answered with a frame.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t cr = text.find('\r', start);
        lines.push_back(text.substr(start, cr == std::string::npos ? std::string::npos : cr - start));
        if (cr == std::string::npos) return lines;
        start = cr + 1;
    }
}

} // namespace

// The count is the number of strings in extras, so an extra made of several fields must come as
// one string with its tabs inside: {"2\t12"} gives "1\t2\t12" at the end. A status of 4 is written
// as "0004".
std::string resultLine(int value, const std::string& time, const std::string& date, unsigned status,
                       const std::vector<std::string>& extras)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "%04X", status);
    std::string line =
        std::to_string(value) + "\t" + time + "\t" + date + "\t" + hex + "\t" + std::to_string(extras.size());
    for (const std::string& e : extras) line += "\t" + e;
    return line;
}

FramedMeterSimulator::FramedMeterSimulator(MeterProfile profile, Line line)
    : profile_(std::move(profile)), line_(line, [this](uint8_t byte, int64_t atMs) { receive(byte, atMs); })
{}

// Members go in reverse order of declaration, so line_ is destroyed first, while the state its
// handler uses still exists.
FramedMeterSimulator::~FramedMeterSimulator() = default;

void FramedMeterSimulator::setLines(std::vector<std::string> lines)
{
    std::lock_guard lock(mutex_);
    lines_ = std::move(lines);
}

std::vector<std::string> FramedMeterSimulator::lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void FramedMeterSimulator::setFaults(const Faults& faults)
{
    // Bytes already on the line meet the faults they were sent under: a
    // silenced exchange's late bytes must not reach a meter that behaves again.
    line_.settle();
    // Locked only after settle(): the handler takes this mutex for the bytes still on the line, so
    // waiting for it with the lock held could never end.
    std::lock_guard lock(mutex_);
    // Faults armed by a command wait for it; the meter behaves until then.
    armed_ = faults;
    faults_ = faults.armedBy ? Faults{} : faults;
    framesSent_ = 0;
}

Faults FramedMeterSimulator::faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

// Uses find() because an item that was merely asked for must not be created: endCommandLine()
// serves set-up items by their presence.
std::string FramedMeterSimulator::setup(const std::string& item) const
{
    std::lock_guard lock(mutex_);
    auto it = profile_.setup.find(item);
    return it == profile_.setup.end() ? std::string() : it->second;
}

std::vector<std::string> FramedMeterSimulator::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

void FramedMeterSimulator::clearCommands()
{
    std::lock_guard lock(mutex_);
    commands_.clear();
}

unsigned FramedMeterSimulator::lineSpeed() const { return line_.baud(); }

void FramedMeterSimulator::put(const std::string& bytes)
{
    line_.send(bytes, nowMs_);
    bytesOut_ += bytes.size();
}

// The wait counts from the meter's own time, which can be ahead of the byte just received after a
// slow answer.
void FramedMeterSimulator::expect(State state, int64_t timeoutMs)
{
    state_ = state;
    deadlineMs_ = nowMs_ + timeoutMs;
}

// No timer runs; a deadline is checked when the next byte arrives. After a command byte at 0 ms,
// one at 2000 ms still continues the line, while one at 2001 ms is handled as the first byte of a
// new exchange.
void FramedMeterSimulator::receive(uint8_t byte, int64_t atMs)
{
    ++bytesIn_;
    // A byte that came while the meter was still sending waits for it.
    nowMs_ = std::max(nowMs_, atMs);
    // A wait that ran out ends its exchange; the byte then starts afresh.
    if (state_ != State::Idle && nowMs_ > deadlineMs_) state_ = State::Idle;
    switch (state_) {
    case State::Idle: idle(byte); return;
    case State::CommandLine:
        if (byte == CR) {
            endCommandLine();
            return;
        }
        commandLine_ += static_cast<char>(byte);
        putByte(byte);
        expect(State::CommandLine, kCommandByteMs);
        return;
    case State::DataFrame: dataByte(byte); return;
    case State::FrameReply:
        // Idle is set first because sendFrame() may go silent and return without a new wait; when
        // it does send a whole frame, it sets FrameReply again.
        state_ = State::Idle;
        // The index advances on ACK alone, so NAK sends the same line again. With two lines, the
        // first ACK brings line two and the second ACK brings the closing ACK.
        if (byte == ACK && ++answerLine_ == answer_.size()) {
            putByte(ACK);
        } else if (byte == ACK || byte == NAK) {
            sendFrame();
        }
        return;
    }
}

void FramedMeterSimulator::idle(uint8_t byte)
{
    const Faults f = faults();
    // Silence is looked at only between exchanges. The faults that stop the meter in the middle of
    // an answer therefore leave the state at Idle.
    if (f.silent) return;
    switch (byte) {
    case 0x01: // the foreign-meter probe
        probed_ = true;
        putByte(f.foreignProbe ? ACK : NAK);
        break;
    case TAB:
        if (probed_) put(f.foreignProbe ? "\x06\x06" : "\x15\x15");
        probed_ = false;
        break;
    case CAN: putByte(NAK); break;
    case 0x1D: ++signOffs_; break;
    case 0x13: // the infrared adapter's speed switch is echoed
        ++adapterSwitches_;
        putByte(0x13);
        break;
    default:
        // The range from 'A' to 'z' also covers the signs between the two alphabets, among them
        // '`', the count command. Commands the profile lacks are echoed too and refused only at
        // the CR.
        if (byte == 0x0B || byte == 0x0C || (byte >= 'A' && byte <= 'z')) {
            commandLine_.assign(1, static_cast<char>(byte));
            putByte(byte);
            expect(State::CommandLine, kCommandByteMs);
        }
        break;
    }
}

void FramedMeterSimulator::endCommandLine()
{
    state_ = State::Idle;
    const uint8_t first = static_cast<uint8_t>(commandLine_[0]);
    Faults f;
    bool served = false;
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(commandLine_);
        // Done before the faults are copied, so the arming command itself already meets them.
        // Clearing armedBy makes this happen once, and the frame count restarts so that
        // stopAfterFrames counts from this command.
        if (armed_.armedBy != 0 && static_cast<uint8_t>(armed_.armedBy) == first) {
            faults_ = armed_;
            armed_.armedBy = 0;
            framesSent_ = 0;
        }
        f = faults_;
        served = first == 0x0B || profile_.commands.count(static_cast<char>(first)) > 0;
    }
    const std::vector<std::string> parts = splitTabs(commandLine_);
    const std::string item = parts.size() > 1 ? parts[1] : std::string();
    // Reading or writing a set-up text needs an item that is already in the profile; a write
    // cannot add one.
    if (served && (first == 'S' || first == 0x0C)) {
        std::lock_guard lock(mutex_);
        served = profile_.setup.count(item) > 0;
    }
    if (f.nakEveryCommand || !served) {
        // The error status stays until command 0x0B reads it or a command without an answer text
        // resets it. A served command refused by nakEveryCommand leaves the status alone.
        if (!served) status_ = "00FC";
        putByte(NAK);
        return;
    }
    putByte(ACK);
    if (first == 0x0C) {
        dataFrame_.clear();
        dataValue_.clear();
        dataLines_ = 0;
        expect(State::DataFrame, kDataFrameStartMs);
        return;
    }
    answer();
}

// One byte of a data frame: STX, two hex length digits, the TAB-framed text,
// two checksum digits and ETX (more frames follow) or EOT (the last).
void FramedMeterSimulator::dataByte(uint8_t byte)
{
    // Each path that wants more bytes sets DataFrame again, so a plain return gives up the
    // transfer.
    state_ = State::Idle;
    if (dataFrame_.empty() && byte != STX) return;
    dataFrame_ += static_cast<char>(byte);
    if (dataFrame_.size() < 3) {
        expect(State::DataFrame, kDataByteMs);
        return;
    }
    const auto length = parseHexByte(reinterpret_cast<const uint8_t*>(dataFrame_.data() + 1));
    // The length counts the text with both tabs, so below two there is no room for them and
    // cutting them off further down would fail.
    if (!length || *length < 2) return;
    // Three bytes precede the text and three follow it: "AB" travels as four characters with its
    // tabs, in a frame of ten bytes.
    if (dataFrame_.size() < 3u + *length + 3u) {
        expect(State::DataFrame, kDataByteMs);
        return;
    }
    const std::string rest = dataFrame_.substr(3);
    dataFrame_.clear();
    if (faults().refuseData) {
        putByte(CAN);
        return;
    }
    const std::string tabbed = rest.substr(0, *length);
    const auto sum = parseHexByte(reinterpret_cast<const uint8_t*>(rest.data() + *length));
    if (!sum || *sum != frameChecksum(tabbed)) {
        // The lines collected so far stay as they are, so the repeated frame simply takes the
        // place of the refused one.
        putByte(NAK);
        expect(State::DataFrame, kDataFrameStartMs);
        return;
    }
    putByte(ACK);
    // Counting lines, rather than testing the text for being empty, keeps the CR after an empty
    // first line.
    if (dataLines_++ > 0) dataValue_ += '\r';
    dataValue_ += tabbed.substr(1, tabbed.size() - 2);
    if (static_cast<uint8_t>(rest.back()) != EOT) {
        expect(State::DataFrame, kDataFrameStartMs);
        return;
    }
    {
        // The text is stored only once the last frame has come, so a broken transfer leaves the
        // old one. The lock ends with this block because answer() takes it again.
        std::lock_guard lock(mutex_);
        const std::vector<std::string> parts = splitTabs(commandLine_);
        profile_.setup[parts.size() > 1 ? parts[1] : std::string()] = dataValue_;
    }
    answer();
}

void FramedMeterSimulator::answer()
{
    const char command = commandLine_[0];
    bool hasAnswer = false;
    answer_ = answerFor(command, splitTabs(commandLine_), hasAnswer);
    const Faults f = faults();
    // Moves the meter's time instead of sleeping; put() stamps the answer with the later time.
    nowMs_ += f.slowAnswerMs;
    if (f.blocksWithoutLines && command == 'a') hasAnswer = false;
    if (!hasAnswer) {
        // A second ACK, after the one for the command line, tells that the command is done and has
        // no text.
        putByte(ACK);
        return;
    }
    answerLine_ = 0;
    sendFrame();
}

void FramedMeterSimulator::sendFrame()
{
    Faults f;
    {
        std::lock_guard lock(mutex_);
        f = faults_;
        // Repeats after a NAK count as frames too. With 0 the meter falls silent before its first
        // frame.
        if (faults_.stopAfterFrames >= 0 && framesSent_ >= faults_.stopAfterFrames) {
            faults_.silent = true;
            return;
        }
        ++framesSent_;
        // The copy in f keeps the value from before the decrement: with 2, two frames go out wrong
        // and the third sees 0. The value -1 is never counted down, so it spoils every frame.
        if (faults_.badChecksumFrames > 0) --faults_.badChecksumFrames;
    }
    std::string frame = *buildFrame(answer_[answerLine_], answerLine_ + 1 == answer_.size());
    // The byte before the end mark is the second checksum digit; flipping its lowest bit turns '4'
    // into '5', for example.
    if (f.badChecksumFrames != 0) frame[frame.size() - 2] ^= 0x01;
    if (f.garbledFrame) frame.replace(1, 2, "Z?");
    if (f.shortFrame) frame = std::string("\x02") + "01\t" + hexByte(frameChecksum("\t")) + "\x04";
    if (f.stopInsideFrame) {
        {
            std::lock_guard lock(mutex_);
            faults_.silent = true;
        }
        put(frame.substr(0, frame.size() / 2));
        return;
    }
    put(frame);
    expect(State::FrameReply, kFrameReplyMs);
}

namespace {

// A whole decimal number, or nothing for any other text.
std::optional<long> NumberArgument(const std::string& text)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12x" yields 12 without an
    // error; comparing the end pointer refuses it. Numbers too large for long are refused through
    // the error code.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

} // namespace

std::vector<std::string> FramedMeterSimulator::answerFor(char command, const std::vector<std::string>& args,
                                                         bool& hasAnswer)
{
    std::lock_guard lock(mutex_);
    hasAnswer = true;
    const std::string item = args.size() > 1 ? args[1] : std::string();
    switch (command) {
    case 0x0B: {
        const std::string status = status_;
        // Reading the status clears it, so an error is reported once.
        status_ = "0000";
        return {status};
    }
    // An item missing from the configuration is created empty and answered with an empty line, not
    // refused.
    case 'C': return {profile_.config[item]};
    case 'S': return splitLines(profile_.setup[item]);
    case '`':
        return {std::to_string(faults_.reportedCount >= 0 ? faults_.reportedCount : static_cast<long>(lines_.size()))};
    case 'a': {
        // A command garbled on the wire (a late echo makes the driver send it
        // again into the half-received one) is not answered, as the meter
        // ignores what it cannot read; it never stops the simulator.
        const auto first = args.size() > 1 ? NumberArgument(args[1]) : std::optional<long>(1);
        const auto lastAsked = args.size() > 2 ? NumberArgument(args[2]) : first;
        if (!first || !lastAsked) break;
        long last = *lastAsked;
        last += faults_.extraFramesPerBlock;
        std::vector<std::string> out;
        for (long i = *first; i <= last; ++i) {
            out.push_back(i >= 1 && i <= static_cast<long>(lines_.size()) ? lines_[i - 1]
                          : lines_.empty()                                ? ""
                                                                          : lines_.back());
        }
        return out;
    }
    case 'R': lines_.clear(); break;
    default: break;
    }
    status_ = "0000";
    hasAnswer = false;
    return {};
}

} // namespace beacon::framedtext::sim
