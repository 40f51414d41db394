#pragma once
// What the serial device and the TCP connection share: a non-blocking file
// descriptor, polled against the deadline for every wait.
#include <sys/types.h>

#include "zrvclnk/transport.h"

namespace zrvclnk {

class DescriptorTransport : public Transport {
 public:
  ~DescriptorTransport() override { close(); }
  DescriptorTransport(const DescriptorTransport&) = delete;
  DescriptorTransport& operator=(const DescriptorTransport&) = delete;

  void close() final;
  LinkError writeAll(std::span<const std::uint8_t> bytes, const Deadline& deadline) final;
  ReadResult readSome(std::span<std::uint8_t> buffer, const Deadline& deadline) final;
  bool isConnected() const final { return fd_ >= 0 && !cut_; }

 protected:
  DescriptorTransport() = default;

  // The system's read and write for this kind of descriptor.
  virtual ssize_t readBytes(std::span<std::uint8_t> buffer) = 0;
  virtual ssize_t writeBytes(std::span<const std::uint8_t> bytes) = 0;
  // The code for a line that failed with `error` (0: the other end hung up).
  virtual LinkError failureCode(int error) const = 0;
  // What must be undone on the descriptor before it is closed. A class that
  // undoes something closes in its own destructor, where this still reaches it.
  virtual void beforeClose(int) {}

  // Takes an open descriptor; the line counts as whole again.
  void adopt(int fd);
  int fd() const { return fd_; }

 private:
  LinkError lineFailure(int error);

  int fd_ = -1;
  bool cut_ = false;
};

}  // namespace zrvclnk
