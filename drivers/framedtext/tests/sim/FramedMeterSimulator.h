#pragma once
// A meter of the framed-text family, simulated from the meter's side on a
// pseudo-terminal by its own thread: it echoes command characters, answers in
// check-summed frames, holds result lines, configuration and set-up texts,
// and can misbehave on request.

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial/PseudoTerminal.h"

namespace beacon::framedtext::sim {

struct MeterProfile {
  std::map<std::string, std::string> config;  // "C" item -> text ("4" is the model)
  std::map<std::string, std::string> setup;   // "S"/0x0C item -> text
  std::set<char> commands;                    // command bytes the meter serves
};

struct Faults {
  bool silent = false;            // answers nothing at all
  int badChecksumFrames = 0;      // this many answer frames go out with a wrong checksum (-1: all)
  bool garbledFrame = false;      // answer frames carry a length that is no hex number
  bool shortFrame = false;        // answer frames claim a length below two
  int slowAnswerMs = 0;           // pause before every answer
  bool nakEveryCommand = false;   // answers every command line with NAK
  int stopAfterFrames = -1;       // goes silent after this many answer frames
  bool foreignProbe = false;      // answers the probe as a meter of another protocol
  bool refuseData = false;        // refuses incoming data frames with CAN
  int extraFramesPerBlock = 0;    // sends this many more lines than a block asked for
  long reportedCount = -1;        // the stored count it reports (-1: the number of lines)
  bool blocksWithoutLines = false;  // answers a block request with a bare ACK
  bool stopInsideFrame = false;   // goes silent after the first half of an answer frame
};

class FramedMeterSimulator {
 public:
  explicit FramedMeterSimulator(MeterProfile profile);
  ~FramedMeterSimulator();

  const std::string& devicePath() const { return pty_.devicePath(); }

  void setLines(std::vector<std::string> lines);
  std::vector<std::string> lines() const;
  void setFaults(const Faults& faults);
  std::string setup(const std::string& item) const;
  // Command lines received (command byte and TAB-separated arguments).
  std::vector<std::string> commands() const;
  void clearCommands();
  size_t bytesReceived() const { return bytesIn_; }
  size_t bytesSent() const { return bytesOut_; }
  int signOffs() const { return signOffs_; }
  // Speed switches the infrared adapter was given (0x13 bytes).
  int adapterSwitches() const { return adapterSwitches_; }
  // The speed the device side of the line is set to, in baud (0 when unknown).
  unsigned lineSpeed() const;

 private:
  void run();
  bool get(uint8_t& byte, int timeoutMs);
  void put(const std::string& bytes);
  void putByte(uint8_t byte) { put(std::string(1, static_cast<char>(byte))); }
  void command(uint8_t first);
  bool receiveData(std::string& value);
  void sendAnswer(const std::vector<std::string>& lines);
  std::vector<std::string> answerFor(char command, const std::vector<std::string>& args, bool& hasAnswer);

  serial::PseudoTerminal pty_;
  mutable std::mutex mutex_;
  MeterProfile profile_;
  Faults faults_;
  std::vector<std::string> lines_;
  std::vector<std::string> commands_;
  std::string status_ = "0000";
  int framesSent_ = 0;
  bool probed_ = false;
  std::atomic<size_t> bytesIn_{0}, bytesOut_{0};
  std::atomic<int> signOffs_{0};
  std::atomic<int> adapterSwitches_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Builds a result line: value, time, date, status (hex) and extra fields.
std::string resultLine(int value, const std::string& time, const std::string& date, unsigned status,
                       const std::vector<std::string>& extras = {});

}  // namespace beacon::framedtext::sim
