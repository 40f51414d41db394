#pragma once
// Long exchanges run inside a button handler; between attempts and portions
// they let the window's pending messages run (painting, timers, the Stop
// button). Core code reaches the event loop only through this interface.
namespace platform {

class PendingMessages {
 public:
  virtual ~PendingMessages() = default;
  virtual void letRun() = 0;
};

// The application's event loop: processes every pending event.
class QtPendingMessages final : public PendingMessages {
 public:
  void letRun() override;
};

}  // namespace platform
