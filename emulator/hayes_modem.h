#pragma once
// A Hayes-style modem between the line and the controllers. In command mode it
// reads AT command lines and answers OK, ERROR and the dial results; once
// connected it passes bytes through until "+++" (with guard times) or a hang-up.
// No I/O: the session feeds it bytes and time and sends what it outputs.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emulator/options.h"
#include "wire/bytes.h"

namespace ctlemu {

class HayesModem {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  // Told of every command line and every result, for --log.
  using Logger = std::function<void(std::string_view)>;

  HayesModem(const ModemOptions& options, std::uint32_t connectRate, Logger logger);

  // Bytes from the line; returns those that pass through to the controllers.
  wire::Bytes fromLine(std::span<const std::uint8_t> bytes, TimePoint now);
  // Runs what is due by `now`: a dial's result, the end of an escape.
  void advance(TimePoint now);
  std::optional<TimePoint> deadline() const;
  // Text for the line: echo and results. Taken once.
  std::string takeOutput();
  // Connected and in data mode: only then do the controllers hear and answer.
  bool online() const { return state_ == State::Online; }
  // The peer dropped the line (closed the device, hung up the connection).
  void hangUp();

 private:
  enum class State { Command, Dialling, Online, OnlineCommand };
  enum class Result { Ok, Connect, NoCarrier, Error, NoDialtone, Busy, NoAnswer };

  void commandByte(std::uint8_t byte, TimePoint now);
  void dataByte(std::uint8_t byte, TimePoint now);
  void runCommandLine(const std::string& line, TimePoint now);
  // Runs the commands after "AT"; returns the result, or nothing when a dial
  // will give it later.
  std::optional<Result> runCommands(std::string_view commands, TimePoint now);
  std::optional<Result> dial(std::string_view dialString, TimePoint now);
  void report(Result result);
  void resetSettings();

  ModemOptions options_;
  std::uint32_t connectRate_;
  Logger logger_;
  State state_ = State::Command;
  std::string line_;
  std::string output_;
  bool echo_ = true;
  bool verbose_ = true;
  bool quiet_ = false;
  std::map<unsigned, unsigned> registers_;
  // Dialling: when the result is due, and which.
  TimePoint dialDone_{};
  Result dialResult_ = Result::Connect;
  // Escape: the plus signs seen since a guard time of silence, and when the
  // last byte came.
  int plusCount_ = 0;
  TimePoint lastDataByte_{};
};

}  // namespace ctlemu
