/*
 * Runs a blocking name lookup on a detached thread and waits for it no longer than the deadline
 * allows. Thread and caller meet in one shared record: the lookup fills it under the mutex, while
 * the caller checks it and lets the host's events run between short waits. The addresses handed
 * back share ownership of that record, so the chain is freed with its last holder.
 */
#include "zrvclnk/host_lookup.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace zrvclnk {
namespace {

// Shared by the waiting call and the lookup's thread; whichever ends last frees it.
struct PendingLookup {
  PendingLookup() = default;
  PendingLookup(const PendingLookup&) = delete;
  PendingLookup& operator=(const PendingLookup&) = delete;
  ~PendingLookup() {
    if (list != nullptr) ::freeaddrinfo(list);
  }

  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  int status = EAI_FAIL;
  addrinfo* list = nullptr;
};

}  // namespace

HostAddresses lookUpHost(const QByteArray& host, quint16 port, const Deadline& deadline, EventPump& pump,
                         AddressLookup lookup) {
  auto pending = std::make_shared<PendingLookup>();
  try {
    std::thread([pending, host, service = QByteArray::number(port), lookup] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_ADDRCONFIG;
      addrinfo* found = nullptr;
      // Called without the mutex held: a slow name server then blocks this thread alone, and the
      // caller still sees its deadline pass.
      const int status = lookup(host.constData(), service.constData(), &hints, &found);
      const std::lock_guard lock(pending->mutex);
      pending->status = status;
      pending->list = found;
      pending->done = true;
      pending->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return {LinkError::DeviceIo, {}};
  }

  std::unique_lock lock(pending->mutex);
  while (!pending->done) {
    if (deadline.expired()) return {LinkError::HostNotFound, {}};
    const bool pumping = pump.active();
    pending->finished.wait_for(lock, (pumping ? deadline.slice(kPumpSlice) : deadline).remaining());
    if (pumping && !pending->done) {
      // Released while events run, so the lookup can post its result meanwhile; the loop tests
      // done again under the lock.
      lock.unlock();
      pump.pump();
      lock.lock();
    }
  }
  if (pending->status != 0 || pending->list == nullptr) return {LinkError::HostNotFound, {}};
  // The chain lives as long as the record that owns it.
  return {LinkError::None, std::shared_ptr<const addrinfo>(pending, pending->list)};
}

}  // namespace zrvclnk
