#pragma once
// Request frames and the request loop: every exchange with a controller is one
// frame built in LinkContext::Request and one answer in LinkContext::Response.
// Failures are shown here; callers only test the result (0 = success).
#include <QString>
#include <cstdint>
#include <functional>

#include "ctlaccess/core/link_context.h"
#include "link/link_functions.h"
#include "platform/message_box.h"
#include "platform/pending_messages.h"

namespace ctlaccess {

// What the transport reaches outside the program's own state.
struct TransportHost {
  const linklib::LinkFunctions* link = nullptr;
  platform::MessageBoxes* boxes = nullptr;
  platform::PendingMessages* pending = nullptr;
  std::function<void(int milliseconds)> pause;
  QString programFileName;  // caption of the request boxes
};

class RequestTransport {
 public:
  RequestTransport(LinkContext& context, TransportHost host);

  // Sends the frame already in Request: up to ten attempts 100 ms apart while
  // the link library deems the error worth retrying, then (when `report` is
  // set) an error box or the question whether to repeat, which starts ten more.
  // A null `operation` means none. Stop (Busy cleared) ends with ErrStopped.
  int32_t ExecuteRequest(uint16_t frameLength, uint16_t* answerLength, const QString& operation, bool report);

  // Function code 1: `size` is cleared, then set from the answer.
  int32_t ReadAreaSize(uint16_t area, uint32_t* size, const QString& operation, bool report);
  // Function code 2, with `length` parameter bytes when `parameters` is given.
  // The object's data lie at Response + *dataOffset (6); on success
  // *returnedLength holds the count the controller reports.
  int32_t ReadObject(uint16_t object, uint16_t length, const QString& operation, bool report, uint16_t* dataOffset,
                     uint16_t* returnedLength, const uint8_t* parameters = nullptr);
  // Function code 3: data at Response + *dataOffset (10).
  int32_t ReadAreaPortion(uint16_t area, uint16_t count, const QString& operation, bool report, uint16_t* dataOffset,
                          uint16_t* returnedCount, uint32_t offset);
  // Function code 4.
  int32_t WriteObject(uint16_t object, const uint8_t* data, const QString& operation, bool report, uint16_t count);

  // An error box with the library's text for a negative code; nothing for
  // other codes or an empty text. `context` null = none.
  void ShowLinkError(int32_t code, const QString& context) const;

  LinkContext& context() { return context_; }
  const TransportHost& host() const { return host_; }

 private:
  void writeHead(wire::FunctionCode code, uint16_t number);

  LinkContext& context_;
  TransportHost host_;
};

}  // namespace ctlaccess
