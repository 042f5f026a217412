/*
 * Drives one serial connection to the meter through the base class's command exchanges.
 * InitialComport has to run before OpenComport, since it creates the port object, and again after
 * CloseComport has dropped it. Single queries and bulk downloads share one block table, so each
 * query overwrites what a download left there. Downloads ask for frame after frame by
 * acknowledging the last one until a frame announces no more. Setting writes unlock the meter
 * first if unlocked_ is not set, then poll until it answers again.
 */
#include "drivers/serial/VelTSR32/TVelComPort.h"

#include <charconv>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/ModemLines.h"
#include "drivers/serial/VelTSR32/TsrFrames.h"
#include "drivers/serial/VelTSR32/TsrUnlock.h"

namespace beacon::tessera {

using serialdrv::EConvertError;
using serialdrv::ERangeError;
using serialdrv::ETesseraDLLException;
using serialdrv::kRangeErrorText;

namespace {

const std::string kFrameEnds{static_cast<char>(ACK), static_cast<char>(ETX), static_cast<char>(EOT)};

// Clears the reversed store however a download ends.
struct ReversedStoreScope {
    // Text replies such as a configuration item share the table; with the flag left on they would
    // be stored backwards and refused beyond eight bytes.
    explicit ReversedStoreScope(TsrBlockTable& t) : table(t) { table.ReversedStore = true; }
    ~ReversedStoreScope() { table.ReversedStore = false; }
    TsrBlockTable& table;
};

} // namespace

void TVelComPort::InitialComport(int portNumber)
{
    if (portNumber > 255)
        throw ERangeError(kRangeErrorText);
    // An existing port object is kept and only renumbered. The line settings go back to 9600 8N2
    // either way, so a speed set on an earlier connection is not used for the next open.
    if (!port_)
        port_ = std::make_unique<serialdrv::ComportObj>();
    port_->SetPortNumber(portNumber);
    baud_ = 9600;
    dataBits_ = 8;
    stopBits_ = 2;
}

bool TVelComPort::OpenComport()
{
    if (!port_)
        throw serialdrv::ETesseraComsException(101, "Comport not Open");
    // A saved download belongs to the connection it was read on, so it is forgotten on opening as
    // well as on closing.
    blocks_.ForgetSaved();
    port_->SetTransmitDelay(1);
    // The delay spaces the bytes the driver sends one after another; an ACK
    // that answers a frame already follows a quiet spell longer than it.
    port_->SetDelayFromLastByte(true);
    port_->SetupAndOpen(baud_, 0, stopBits_, static_cast<uint8_t>(dataBits_));
    port_->SetRTS(true);
    return true;
}

bool TVelComPort::CloseComport()
{
    blocks_.ForgetSaved();
    port_.reset();
    return true;
}

bool TVelComPort::CableDetected()
{
    serialdrv::ComportObj& port = Port();
    const bool noted = port.RTS_Enabled();
    const bool loops = serialdrv::DsrFollowsRts(port);
    port.SetRTS(noted); // off in this driver
    return loops;
}

bool TVelComPort::CableOn()
{
    serialdrv::ComportObj& port = Port();
    const bool noted = port.RTS_Enabled();
    port.SetRTS(true);
    // CTS already on is enough. Otherwise RTS is pulsed up to 30 times, on for 1 ms and then off,
    // with CTS read after each fall; the first CTS ends the loop.
    bool on = port.CTS_On();
    for (int pulse = 0; !on && pulse < kCablePulses; ++pulse) {
        port.SetRTS(true);
        port.SleepMs(1);
        port.SetRTS(false);
        on = port.CTS_On();
    }
    port.SetRTS(noted);
    return on;
}

bool TVelComPort::WakeUpTessera()
{
    sendCommand(std::string(1, static_cast<char>(SOH)), false);
    StatusEvaluation = false;
    sendCommandAndExecute(std::string(1, static_cast<char>(SOH)));
    return CheckModelNum(GetConfig(4));
}

bool TVelComPort::CheckModelNum(const std::string& text)
{
    if (text.empty())
        return false;
    int model = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), model);
    // from_chars must consume the whole text, so "217" and "251" are accepted, "300" returns
    // false, and "217A" or a leading blank raises the conversion error.
    if (ec != std::errc() || end != text.data() + text.size())
        throw EConvertError("'" + text + "' is not a valid integer value");
    if (model >= 250 && model <= 299)
        modelVariant_ = 1;
    return model >= 200 && model <= 299;
}

void TVelComPort::SetBaudRate(int32_t rate)
{
    const bool fast = rate == 19200;
    // The command goes out at the old speed, so the port is switched only after the exchange has
    // succeeded. A rate other than 19200 means 9600.
    sendCommandAndExecute(fast ? "B5" : "B3");
    baud_ = fast ? 19200 : 9600;
    Port().SetBaudRate(baud_);
    Delay(100);
}

void TVelComPort::LocalLockout(int value)
{
    if (!unlocked_)
        EnablePassword();
    sendCommandAndExecute(static_cast<char>(SO) + std::to_string(value));
}

void TVelComPort::PowerDown()
{
    sendCommandAndExecute(std::string(1, static_cast<char>(GS)));
}

void TVelComPort::EnablePassword()
{
    // Checked before anything is sent: a build without the unlock never
    // starts it.
    const TsrUnlockUnit* unit = TsrUnlock();
    if (unit == nullptr)
        throw ETesseraDLLException(102, "Feature not implemented in DLL");
    const std::string serial = GetConfig(3);
    sendCommandAndExecute(unit->PasswordCommand(serial));
    Delay(100);
    sendCommandAndExecute(unit->ConfirmCommand());
    Delay(100);
    // Set only after both exchanges went through, so a failed unlock is tried again by the next
    // write.
    unlocked_ = true;
}

void TVelComPort::Delay(uint32_t ms)
{
    Port().SleepMs(ms);
}

std::string TVelComPort::GetConfig(int item)
{
    blocks_.FillData(sendCommandAndExecute("C" + std::to_string(item)));
    return blocks_.GetBlock(1);
}

std::string TVelComPort::GetSetup(const std::string& code)
{
    blocks_.FillData(sendCommandAndExecute("S" + code));
    return blocks_.GetBlock(1);
}

std::string TVelComPort::GetTimeBlocks(int n)
{
    blocks_.FillData(sendCommandAndExecute("SE," + std::to_string(n)));
    return blocks_.GetBlock(1);
}

void TVelComPort::PutSetup(const std::string& item, std::string value)
{
    if (!unlocked_)
        EnablePassword();
    // These items are sent as whole numbers: "12.5" and "12,5" both become "12". Without a point
    // or comma, find gives npos and substr keeps the whole text.
    if (item == "4" || item == "5" || item == "6") {
        value = value.substr(0, value.find('.'));
        value = value.substr(0, value.find(','));
    }
    sendCommandAndExecute(static_cast<char>(FF) + item + "," + value);
    // Ready returns true or throws after its last poll, so this wait cannot go on forever.
    while (!Ready()) {
    }
}

void TVelComPort::PutTimeBlocks(const std::string& text)
{
    if (!unlocked_)
        EnablePassword();
    sendCommandAndExecute("\fE," + text);
    while (!Ready()) {
    }
}

bool TVelComPort::Ready()
{
    // At most six polls: the last one's error goes on.
    for (int poll = 1;; ++poll) {
        try {
            sendCR(std::string(1, static_cast<char>(ACK)));
            return true;
        } catch (const serialdrv::Exception&) {
            // With the port gone a further poll could only fail again, so the error goes on at
            // once.
            if (poll == kReadyPolls || !HasPort())
                throw;
        }
    }
}

void TVelComPort::ResetMemory()
{
    if (!unlocked_)
        EnablePassword();
    sendCommandAndExecute("R");
}

void TVelComPort::GetRawData()
{
    if (Progress != 0) {
        progress(JX_PBM_SETRANGE32, 0, 1000);
        progress(JX_PBM_DELTAPOS, 10, 0);
        progress(JX_PBM_SETPOS, 0, 0);
    }
    // RecordCount goes into the request as it stands; until a caller sets it, the request says
    // "=65535".
    const std::string reply = sendCommandAndExecute("=" + std::to_string(RecordCount), kFrameEnds);
    ReversedStoreScope reversed(blocks_);
    blocks_.SetMoreFrames(false);
    blocks_.FillData(reply);
    // A stream that never announces its end is stopped by the table, which throws the range error
    // at frame 1001.
    while (blocks_.MoreFrames()) {
        blocks_.AppendDataBuffer(sendACK());
        if (blocks_.BlockCount() % 10 == 0)
            progress(JX_PBM_STEPIT, 0, 0); // 1000 records fill the bar
    }
    // The loop acknowledges a frame only to get the next one, so the last frame still needs its
    // ACK.
    sendACK_or_NAK(ACK);
}

void TVelComPort::progress(uint32_t message, uintptr_t wParam, intptr_t lParam) const
{
    // The handle carries the sink's address as an integer. Zero or a sink without a send function
    // makes the call do nothing, so the download loop can step without testing.
    const auto* sink = reinterpret_cast<const JX_PROGRESSSINK*>(Progress);
    if (sink && sink->send)
        sink->send(sink->context, message, wParam, lParam);
}

std::vector<std::string> TVelComPort::GetBasalProfile(int profile)
{
    blocks_.SetMoreFrames(false);
    blocks_.FillData(sendCommandAndExecute("A" + std::to_string(profile), kFrameEnds));
    while (blocks_.MoreFrames())
        blocks_.AppendDataBuffer(sendACK());
    std::vector<std::string> segments;
    // The result has twelve entries even for a shorter reply: FillData cleared the lengths, so
    // blocks not received come back as empty strings.
    for (int n = 1; n <= 12; ++n)
        segments.push_back(blocks_.GetBlock(n));
    return segments;
}

} // namespace beacon::tessera
