/*
 * Carries a request to the controller and repeats it until a sound answer comes or a failure has
 * to be handed back. The reads and writes build their frame in the context's Request buffer and
 * give its length to ExecuteRequest, which runs series of attempts while the exchange policy
 * decides on pauses and further series. An answer is a view of the context's Response buffer,
 * which the next attempt clears, so its data must be used or copied before another request. The
 * attempts also feed the statistics, from which the mean times are derived.
 */
#include "ctlaccess/core/request_transport.h"

#include <QStringList>
#include <algorithm>
#include <chrono>

#include "link/port_settings.h"
#include "platform/cp1251_qt.h"
#include "wire/frame_codec.h"
#include "wire/payloads.h"

namespace ctlaccess {
namespace {

// The length of one series; the policy may grant further series.
constexpr int kAttempts = 10;
// Start, 8 data bits, stop: the common format, which the link library's C
// interface does not tell.
constexpr double kBitsPerCharacter = 10;
constexpr int kPauseMilliseconds = 100;
// Caption and text of the request boxes are cut to 1159 characters, the
// caption of ShowLinkError to 511.
constexpr qsizetype kBoxRoom = 1159;
constexpr qsizetype kLinkErrorCaptionRoom = 511;

// Both ends count as inside, and first must be the lower number: with the ends swapped no code
// would match.
bool within(int32_t code, int32_t first, int32_t last) { return code >= first && code <= last; }

// The controller's own error code behind a refusal; 0 when it gave another.
int refusalOf(int32_t code) {
  // The numbering runs backwards: ZRV_ERR_REFUSED_LAST itself gives 1 and the code four below it
  // gives 5.
  return within(code, ZRV_ERR_REFUSED_LAST - 4, ZRV_ERR_REFUSED_LAST) ? ZRV_ERR_REFUSED_LAST - code + 1 : 0;
}

}  // namespace

// The single codes are tested before the ranges, so they win even if a range contains them. A code
// that matches nothing ends as LinkNotOpen.
FailureClass FailureClassOf(int32_t code) {
  if (code == ErrStopped) return FailureClass::Stopped;
  if (code == ZRV_ERR_TIMEOUT) return FailureClass::NoAnswer;
  if (within(code, ZRV_ERR_ANSWER_FIRST, ZRV_ERR_ANSWER_LAST)) return FailureClass::Damaged;
  if (within(code, ZRV_ERR_REFUSED_FIRST, ZRV_ERR_REFUSED_LAST)) return FailureClass::Refused;
  // A device that goes away, a cut line, a modem that drops the carrier or a
  // device server that hangs up: the line is lost in the middle.
  if (within(code, ZRV_ERR_DEVICE_FIRST, ZRV_ERR_DEVICE_LAST) || within(code, ZRV_ERR_MODEM_FIRST, ZRV_ERR_MODEM_LAST) ||
      within(code, ZRV_ERR_SERVER_FIRST, ZRV_ERR_SERVER_LAST)) {
    return FailureClass::LineLost;
  }
  return FailureClass::LinkNotOpen;
}

BoxExchangePolicy::BoxExchangePolicy(platform::MessageBoxes& boxes, QString programFileName,
                                     std::function<void(int)> pause)
    : boxes_(boxes), programFileName_(std::move(programFileName)), pause_(std::move(pause)) {}

void BoxExchangePolicy::pauseAfterFailedAttempt() { pause_(kPauseMilliseconds); }

QString BoxExchangePolicy::caption(const Failure& failure) const {
  return (failure.operation == Operation::None
              ? programFileName_
              : QStringLiteral("%1 :\"%2\"").arg(programFileName_, OperationName(failure.operation)))
      .left(kBoxRoom);
}

QString BoxExchangePolicy::text(const Failure& failure, bool asking) const {
  const QString head = QStringLiteral("%1: [Ош=%2] \"").arg(linklib::portName(failure.port)).arg(failure.code);
  const QString question = QStringLiteral("\nПовторить операцию?");
  // An over-long library text is cut so that the box keeps its end and question.
  const qsizetype room = kBoxRoom - head.size() - 1 - (asking ? question.size() : 0);
  // The 1 kept back above is for the closing quote. With a head of 20 characters and the question,
  // also 20, the library's text gets 1159 - 20 - 1 - 20 = 1118. The floor of 0 matters because
  // left() returns the whole string for a negative length.
  return head + failure.text.left(std::max<qsizetype>(room, 0)) + u'"' + (asking ? question : QString());
}

bool BoxExchangePolicy::repeatSeries(const Failure& failure) {
  return boxes_.show(text(failure, true), caption(failure), platform::BoxType::Question) == platform::BoxAnswer::Yes;
}

void BoxExchangePolicy::reportFailure(const Failure& failure) {
  boxes_.show(text(failure, false), caption(failure), platform::BoxType::Error);
}

// The series that has just failed is counted before the callback and the test, so with series_ at
// 3 the first two failures allow another series and the third ends it.
bool SeriesExchangePolicy::repeatSeries(const Failure& failure) {
  ++failed_;
  if (failedSeries_) failedSeries_(failure, failed_);
  return failed_ < series_;
}

RequestTransport::RequestTransport(LinkContext& context, TransportHost host) : context_(context), host_(std::move(host)) {}

Failure RequestTransport::FailureOf(int32_t code, Operation operation) const {
  Failure failure;
  failure.kind = FailureClassOf(code);
  failure.code = code;
  failure.text = platform::fromCp1251(host_.link->err2str(code));
  failure.operation = operation;
  failure.port = context_.Port;
  failure.refusal = refusalOf(code);
  return failure;
}

// answeredSeconds covers every answer but answeredLineSeconds only those at a known rate, so a mix
// would pass line time off as turnaround and gives no value. Four answers that took 2.0 s, 1.2 s
// of it on the line, give 0.2 s each. The computed line time can exceed the measured time, hence
// the floor of 0.
std::optional<double> RequestStatistics::turnaroundSeconds() const {
  if (answers == 0 || answersAtKnownRate != answers) return std::nullopt;
  return std::max(answeredSeconds - answeredLineSeconds, 0.0) / static_cast<double>(answers);
}

std::optional<double> RequestStatistics::answeredAttemptSeconds() const {
  if (answers == 0) return std::nullopt;
  return answeredSeconds / static_cast<double>(answers);
}

std::optional<double> RequestStatistics::silentAttemptSeconds() const {
  const auto count = failures.find(ZRV_ERR_TIMEOUT);
  const auto spent = failureSeconds.find(ZRV_ERR_TIMEOUT);
  if (count == failures.end() || count->second == 0 || spent == failureSeconds.end()) return std::nullopt;
  return spent->second / static_cast<double>(count->second);
}

// The outer loop runs once per series, the inner one once per attempt. A failure not worth
// retrying ends the series early and, with report set, goes to reportFailure; a series that runs
// out asks repeatSeries instead. Without report the caller gets the failure after one series and
// the policy is asked only for its pauses. A stop counts as not worth retrying.
Outcome<std::span<const uint8_t>> RequestTransport::ExecuteRequest(uint16_t frameLength, Operation operation,
                                                                  bool report, AttemptWatch* watch) {
  const linklib::LinkFunctions& link = *host_.link;
  ExchangePolicy& policy = *host_.policy;
  for (;;) {
    int32_t result = 0;
    bool worthRetrying = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      // Taken anew for each attempt, since the watch may change frameLength between them.
      const std::span<const uint8_t> request(context_.Request.data(), std::min<std::size_t>(frameLength, LinkBufferSize));
      // No byte of an earlier answer may pass for this one.
      context_.Response.fill(0);
      uint16_t answerLength = 0;
      // A steady clock keeps changes of the system time out of the figures; only the library call
      // is timed, not the pauses.
      const auto started = std::chrono::steady_clock::now();
      result = link.request(context_.Port, context_.Request.data(), frameLength, context_.Response.data(),
                            static_cast<uint16_t>(LinkBufferSize), &answerLength);
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      ++statistics_.requests;
      statistics_.bytesSent += frameLength;
      statistics_.seconds += took;
      if (result == 0) {
        // The length is capped so that the view cannot reach past the buffer, whatever the library
        // reports.
        const auto answer =
            std::span<const uint8_t>(context_.Response).first(std::min<std::size_t>(answerLength, LinkBufferSize));
        statistics_.bytesReceived += answer.size();
        if (wire::checkAnswer(request, answer) == wire::AnswerFault::None) {
          ++statistics_.answers;
          statistics_.answeredSeconds += took;
          // A Baud of 0 means the rate is unknown, and dividing by it would spoil the sum. At 9600
          // baud, 96 bytes with the overhead of both frames make 960 bits, or 0.1 s.
          if (context_.Baud != 0) {
            const std::size_t lineBytes = request.size() + answer.size() + 2 * wire::kFrameOverhead;
            statistics_.answeredLineSeconds += static_cast<double>(lineBytes) * kBitsPerCharacter / context_.Baud;
            ++statistics_.answersAtKnownRate;
          }
          if (watch != nullptr) watch->attempted({0, took});
          return answer;
        }
        // Cut short, a count that does not add up, or another request's answer:
        // damaged, and tried again like an answer with a bad checksum.
        result = ZRV_ERR_ANSWER_MISMATCH;
        worthRetrying = true;
      } else {
        worthRetrying = link.chkErrType(result) == 0;
      }
      // Counted under the code as it stands now, so a mismatched answer appears as
      // ZRV_ERR_ANSWER_MISMATCH although the library gave 0. The ErrStopped set below is not
      // counted.
      ++statistics_.failures[result];
      statistics_.failureSeconds[result] += took;
      if (watch != nullptr) watch->attempted({result, took});
      if (!worthRetrying) break;
      // The messages run before Busy is tested, because a stop may arrive through them. This
      // happens after the last attempt too, so a stop given then prevents the question about
      // another series. The caller must hold Busy, or its first retriable failure would end as
      // ErrStopped.
      policy.pauseAfterFailedAttempt();
      host_.pending->letRun();
      if (context_.Busy == 0) {
        result = ErrStopped;
        worthRetrying = false;
        break;
      }
      // Also asked after the last attempt, so a further series starts with the length reached
      // here, not the original one.
      if (watch != nullptr) frameLength = watch->nextFrame(frameLength);
    }
    // Describes how the series ended; earlier attempts survive only in the statistics and the
    // watch.
    const Failure failure = FailureOf(result, operation);
    if (!report) return failure;
    if (!worthRetrying) {
      policy.reportFailure(failure);
      return failure;
    }
    if (!policy.repeatSeries(failure)) return failure;
  }
}

Outcome<uint32_t> RequestTransport::ReadAreaSize(uint16_t area, Operation operation, bool report) {
  const auto answer =
      ExecuteRequest(wire::buildAreaSizeRequest(context_.Request, context_.NetNumber, area), operation, report);
  if (!answer) return answer.failure();
  return wire::answerAreaSize(*answer);
}

Outcome<std::span<const uint8_t>> RequestTransport::ReadObject(uint16_t object, uint16_t length,
                                                              Operation operation, bool report,
                                                              std::span<const uint8_t> parameters) {
  const uint16_t frameLength =
      wire::buildObjectReadRequest(context_.Request, context_.NetNumber, object, length, parameters);
  const auto answer = ExecuteRequest(frameLength, operation, report);
  if (!answer) return answer.failure();
  const auto data = wire::answerObjectData(*answer);
  // Counts the object's data alone, while bytesReceived takes in whole answers, mismatched ones
  // included.
  statistics_.dataBytes += data.size();
  return data;
}

// The watch may change the frame between attempts, so the caller must go by the size of the data
// returned, not by count.
Outcome<std::span<const uint8_t>> RequestTransport::ReadAreaPortion(uint16_t area, uint16_t count, uint32_t offset,
                                                                   Operation operation, bool report,
                                                                   AttemptWatch* watch) {
  const auto answer = ExecuteRequest(wire::buildPortionRequest(context_.Request, context_.NetNumber, area, count, offset),
                                     operation, report, watch);
  if (!answer) return answer.failure();
  const auto data = wire::answerPortionData(*answer);
  statistics_.dataBytes += data.size();
  return data;
}

// A lost or damaged answer sends the same write again, so the controller may receive it more than
// once. The checked answer serves only as confirmation.
Outcome<Done> RequestTransport::WriteObject(uint16_t object, std::span<const uint8_t> data, Operation operation,
                                            bool report) {
  const auto answer = ExecuteRequest(wire::buildObjectWriteRequest(context_.Request, context_.NetNumber, object, data),
                                     operation, report);
  if (!answer) return answer.failure();
  return Done{};
}

void RequestTransport::ShowLinkError(int32_t code, const QString& context) const {
  if (code >= 0) return;
  const char* text = host_.link->err2str(code);
  if (text == nullptr || text[0] == '\0') return;
  const QString& program = host_.programFileName;
  // Only a null context leaves the program's name alone; an empty one still adds the colon.
  const QString caption = context.isNull() ? program : QStringLiteral("%1:%2").arg(program, context);
  host_.boxes->show(platform::fromCp1251(text), caption.left(kLinkErrorCaptionRoom), platform::BoxType::Error);
}

}  // namespace ctlaccess
