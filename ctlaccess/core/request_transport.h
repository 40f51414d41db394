#pragma once
// Request frames and the request loop: every exchange with a controller is one
// frame built in LinkContext::Request and one answer in LinkContext::Response.
// Every answer is checked against its request before a byte of it is used.
// What the user is asked and shown on the way is the policy's business.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include "ctlaccess/core/link_context.h"
#include "ctlaccess/core/outcome.h"
#include "link/link_functions.h"
#include "platform/message_box.h"
#include "platform/pending_messages.h"

namespace ctlaccess {

// How a failing exchange goes on: the pause between attempts, whether a
// series of failed attempts is repeated, and how a failure is reported.
// Called only for exchanges that report (the report flag).
class ExchangePolicy {
 public:
  virtual ~ExchangePolicy() = default;
  // After a failed attempt worth retrying, before the next one. Called for
  // every exchange, reporting or not.
  virtual void pauseAfterFailedAttempt() = 0;
  // Ten attempts worth retrying have failed: true starts ten more.
  virtual bool repeatSeries(const Failure& failure) = 0;
  // The exchange failed for good: retrying was useless, or it was stopped.
  virtual void reportFailure(const Failure& failure) = 0;
};

// The window's policy: 100 ms between attempts, the question whether to
// repeat and the error box, each captioned with the program's file name and
// the operation.
class BoxExchangePolicy final : public ExchangePolicy {
 public:
  BoxExchangePolicy(platform::MessageBoxes& boxes, QString programFileName, std::function<void(int)> pause);
  void pauseAfterFailedAttempt() override;
  bool repeatSeries(const Failure& failure) override;
  void reportFailure(const Failure& failure) override;

 private:
  QString caption(const Failure& failure) const;
  QString text(const Failure& failure, bool asking) const;

  platform::MessageBoxes& boxes_;
  QString programFileName_;
  std::function<void(int)> pause_;
};

// A set number of series, without a pause between attempts (the link library
// itself waits out a damaged answer before it returns) and without boxes: the
// policy of programs without a window. `failedSeries` hears of each series
// that failed, with the count so far.
class SeriesExchangePolicy : public ExchangePolicy {
 public:
  explicit SeriesExchangePolicy(int series, std::function<void(const Failure&, int failedSeries)> failedSeries = {})
      : series_(series), failedSeries_(std::move(failedSeries)) {}
  void pauseAfterFailedAttempt() override {}
  bool repeatSeries(const Failure& failure) override;
  void reportFailure(const Failure&) override {}

 private:
  const int series_;
  std::function<void(const Failure&, int)> failedSeries_;
  int failed_ = 0;
};

// The class of a link library's result code (0 is no failure).
FailureClass FailureClassOf(int32_t code);

// What the requests of a run did, counted and timed as they pass into the
// link library (whose own statistics its C interface does not hand out).
struct RequestStatistics {
  uint64_t requests = 0;
  uint64_t answers = 0;        // sound answers
  uint64_t bytesSent = 0;      // request payloads
  uint64_t bytesReceived = 0;  // answer payloads, sound or damaged
  uint64_t dataBytes = 0;      // the objects' and portions' data handed on
  std::map<int32_t, uint64_t> failures;  // by result code; a damaged answer is ZRV_ERR_ANSWER_MISMATCH
  double seconds = 0;                        // in the link library, every attempt
  std::map<int32_t, double> failureSeconds;  // of the failed attempts, by result code
  double answeredSeconds = 0;                // of the attempts with a sound answer
  // The time their requests and answers took on the line (framing
  // included, 10 bits a character), over those whose line rate was known.
  double answeredLineSeconds = 0;
  uint64_t answersAtKnownRate = 0;

  // From the end of a request on the line to the first byte of its answer,
  // on average over the sound answers; none without answers, or when the
  // line's rate was not known for all of them.
  std::optional<double> turnaroundSeconds() const;
  // What an attempt with a sound answer took on average; none without answers.
  std::optional<double> answeredAttemptSeconds() const;
  // What an attempt that met silence took on average: the library's wait for
  // the answer to begin and the silence after it; none without such attempts.
  std::optional<double> silentAttemptSeconds() const;
};

// One attempt of an exchange.
struct Attempt {
  // 0 for a sound answer, the link library's code, or ZRV_ERR_ANSWER_MISMATCH
  // for an answer that failed its check against the request.
  int32_t result = 0;
  double seconds = 0;
};

// Follows the attempts of one exchange, and may change its request between
// them.
class AttemptWatch {
 public:
  virtual ~AttemptWatch() = default;
  virtual void attempted(const Attempt& attempt) = 0;
  // After a failed attempt, before the next: may build another frame in
  // Request (the same request, asking for less); returns its length.
  virtual uint16_t nextFrame(uint16_t frameLength) { return frameLength; }
};

// What the transport reaches outside the program's own state.
struct TransportHost {
  const linklib::LinkFunctions* link = nullptr;
  platform::MessageBoxes* boxes = nullptr;  // ShowLinkError's box
  platform::PendingMessages* pending = nullptr;
  ExchangePolicy* policy = nullptr;
  QString programFileName;  // caption of ShowLinkError's box
};

class RequestTransport {
 public:
  RequestTransport(LinkContext& context, TransportHost host);

  // Sends the frame already in Request: up to ten attempts while the link
  // library deems the error worth retrying (an answer that fails its check
  // counts as such an error), then, when `report` is set, the policy decides
  // about ten more or reports the failure. Stop (Busy cleared) after a failed
  // attempt ends with ErrStopped. On success the answer lies in Response.
  // `watch` hears of every attempt and may change the frame between them.
  Outcome<std::span<const uint8_t>> ExecuteRequest(uint16_t frameLength, Operation operation, bool report,
                                                   AttemptWatch* watch = nullptr);

  // Function code 1: the area's size.
  Outcome<uint32_t> ReadAreaSize(uint16_t area, Operation operation, bool report);
  // Function code 2, with `length` parameter bytes when `parameters` is
  // given: the object's data, at most `length` bytes, in Response.
  Outcome<std::span<const uint8_t>> ReadObject(uint16_t object, uint16_t length, Operation operation, bool report,
                                               std::span<const uint8_t> parameters = {});
  // Function code 3: the portion's data, at most `count` bytes (or what
  // `watch` last asked for), in Response.
  Outcome<std::span<const uint8_t>> ReadAreaPortion(uint16_t area, uint16_t count, uint32_t offset,
                                                    Operation operation, bool report,
                                                    AttemptWatch* watch = nullptr);
  // Function code 4.
  Outcome<Done> WriteObject(uint16_t object, std::span<const uint8_t> data, Operation operation, bool report);

  // A failure of code `code` (library's text included) during `operation`.
  Failure FailureOf(int32_t code, Operation operation) const;

  // An error box with the library's text for a negative code; nothing for
  // other codes or an empty text. `context` null = none.
  void ShowLinkError(int32_t code, const QString& context) const;

  LinkContext& context() { return context_; }
  const TransportHost& host() const { return host_; }
  const RequestStatistics& statistics() const { return statistics_; }

 private:
  LinkContext& context_;
  TransportHost host_;
  RequestStatistics statistics_;
};

}  // namespace ctlaccess
