// ctlemu: controllers of the ZARVEN family on one line, for tests, demos and
// training without hardware. See --help and emulator/README.md.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "emulator/controller_content.h"
#include "emulator/line_endpoint.h"
#include "emulator/line_session.h"
#include "emulator/options.h"

namespace {

using namespace ctlemu;
using Clock = LineSession::Clock;

// While no program holds a pty open its master reports a hang-up without
// end; it is looked at again this often to notice the next program.
constexpr std::chrono::milliseconds kPeerCheck{20};
constexpr std::size_t kReadChunk = 4096;

// Also returned when a device fails or hangs up while it is being served.
constexpr int kExitStartFailure = 1;
constexpr int kExitBadValue = 2;

void logLine(std::string_view text) { std::cerr << "ctlemu: " << text << '\n'; }

// The line as the loop sees it: the fd carrying bytes (if a peer may be
// there), and for TCP the socket that brings the next peer.
struct Line {
  LineKind kind;
  UniqueFd bytes;
  UniqueFd listener;
  // Cleared and set again only for a pty; for TCP a missing peer shows as a negative `bytes`
  // descriptor.
  bool peerPresent = true;
};

// Turns SIGINT and SIGTERM into a readable descriptor for the poll() in serve(). The loop can then
// return normally, and the locals of run(), such as the symbolic link, are destroyed on the way
// out.
class SignalWatch {
 public:
  SignalWatch() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the signalfd is made: an unblocked signal would take its default action and
    // end the process instead of waiting to be read.
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
      throw std::system_error(errno, std::generic_category(), "sigprocmask");
    fd_ = UniqueFd(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
    if (fd_.get() < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
    // A TCP peer that has gone must not end the program through a write.
    signal(SIGPIPE, SIG_IGN);
  }
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
};

// Turns the next deadline and the cap into poll()'s timeout. A deadline 3.2 ms away with a cap of
// 20 ms gives 4; the cap alone gives 20; neither gives -1, which lets poll() sleep until a
// descriptor is ready.
int timeoutMs(std::optional<Clock::time_point> deadline, Clock::time_point now,
              std::optional<std::chrono::milliseconds> cap) {
  std::optional<Clock::duration> wait;
  // A deadline already past must become 0, as a negative timeout would mean waiting without end.
  if (deadline) wait = std::max(Clock::duration::zero(), *deadline - now);
  if (cap) wait = wait ? std::min<Clock::duration>(*wait, *cap) : *cap;
  if (!wait) return -1;
  // Rounded up: waking early would only spin.
  return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*wait).count());
}

void peerLeft(Line& line, LineSession& session, bool logging) {
  session.peerGone();
  if (logging) logLine("the peer left the line");
  if (line.kind == LineKind::Pty) {
    // Bytes nobody will read must not greet the next program.
    tcflush(line.bytes.get(), TCIOFLUSH);
    line.peerPresent = false;
  } else {
    line.bytes.reset();
  }
}

// Runs until a signal (0), a line cut on purpose (0) or a line failure (1).
int serve(const Options& options, Line& line, LineSession& session, const SignalWatch& signals) {
  std::uint64_t received = 0;
  std::array<std::uint8_t, kReadChunk> buffer{};
  while (true) {
    Clock::time_point now = Clock::now();
    session.advance(now);

    // The order matters below: signals are at index 0, a waiting listener at 1, the watched line
    // last. The latter two never appear together, as one needs a negative line descriptor and the
    // other an open one.
    std::vector<pollfd> fds{{signals.fd(), POLLIN, 0}};
    std::optional<std::chrono::milliseconds> cap;
    const bool tcpWaiting = line.kind == LineKind::Tcp && line.bytes.get() < 0;
    if (tcpWaiting) fds.push_back({line.listener.get(), POLLIN, 0});
    const bool watchLine = line.bytes.get() >= 0 && line.peerPresent;
    if (watchLine) {
      short events = 0;
      // POLLIN is asked for only when the rate lets a byte in; otherwise unread input would wake
      // poll() at once and the loop would spin. With no events set, hang-ups and errors are still
      // reported.
      if (session.receiveAllowance(now, 1) > 0) events |= POLLIN;
      if (!session.sendable(now).empty()) events |= POLLOUT;
      fds.push_back({line.bytes.get(), events, 0});
    }
    if (line.kind == LineKind::Pty && !line.peerPresent) cap = kPeerCheck;

    if (poll(fds.data(), fds.size(), timeoutMs(session.nextDeadline(now), now, cap)) < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    if (fds[0].revents != 0) return 0;
    now = Clock::now();

    if (line.kind == LineKind::Pty && !line.peerPresent) {
      // A zero timeout only looks: no hang-up means a program has opened the pty, and the next
      // round watches the line again.
      pollfd check{line.bytes.get(), POLLIN, 0};
      poll(&check, 1, 0);
      line.peerPresent = (check.revents & POLLHUP) == 0;
      continue;
    }
    if (tcpWaiting) {
      if (fds[1].revents & POLLIN) {
        line.bytes = acceptConnection(line.listener.get());
        if (line.bytes.get() >= 0 && options.log) logLine("connection accepted");
      }
      continue;
    }
    if (!watchLine) continue;

    const short revents = fds.back().revents;
    if (revents & POLLIN) {
      std::size_t wanted = session.receiveAllowance(now, buffer.size());
      // With a cut at 100 and 96 bytes received, at most 4 are read, so nothing past the cut
      // reaches the session. The subtraction cannot wrap, because the loop returns once the cut is
      // reached.
      if (options.faults.cutAfterBytes)
        wanted = std::min<std::uint64_t>(wanted, *options.faults.cutAfterBytes - received);
      const ssize_t count = read(line.bytes.get(), buffer.data(), wanted);
      if (count > 0) {
        received += static_cast<std::uint64_t>(count);
        session.received(std::span(buffer).first(static_cast<std::size_t>(count)), now);
        if (options.faults.cutAfterBytes && received >= *options.faults.cutAfterBytes) {
          logLine("line cut after " + std::to_string(received) + " bytes received, as asked");
          return 0;
        }
      } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
        // A count of 0 is end of file, while EAGAIN and EINTR are left to the next round. A device
        // has no next peer, so losing it ends the program; a pty or TCP line waits for another.
        if (line.kind == LineKind::Device) {
          logLine("the device " + options.linePath + " failed or hung up");
          return kExitStartFailure;
        }
        peerLeft(line, session, options.log);
        continue;
      }
    } else if (revents & (POLLHUP | POLLERR)) {
      if (line.kind == LineKind::Device) {
        logLine("the device " + options.linePath + " hung up");
        return kExitStartFailure;
      }
      peerLeft(line, session, options.log);
      continue;
    }
    if (revents & POLLOUT) {
      const auto data = session.sendable(now);
      const ssize_t count = write(line.bytes.get(), data.data(), data.size());
      // write() may take only part of the data; the session is told the true count, so the rest
      // stays queued there.
      if (count > 0) session.sent(static_cast<std::size_t>(count), now);
    }
  }
}

void logDrops(const LineSession& session) {
  const wire::DropCounts& drops = session.drops();
  logLine("dropped on receipt: " + std::to_string(drops.noiseBytes) + " noise bytes, " +
          std::to_string(drops.badHeaders) + " bad headers, " + std::to_string(drops.badChecksums) +
          " bad checksums, " + std::to_string(drops.cutFrames) + " cut frames");
}

int run(const Options& options) {
  // Loaded before the line is opened, and declared before the session, which needs it to the end:
  // locals are destroyed in reverse order.
  const ControllerContent content = loadContent(options);
  const SignalWatch signals;
  Line line{options.line, {}, {}};
  std::optional<SymbolicLink> link;
  std::string readyName;
  switch (options.line) {
    case LineKind::Pty: {
      Pty pty = openPty();
      link.emplace(options.linePath, pty.device);
      line.bytes = std::move(pty.master);
      readyName = pty.device;
      break;
    }
    case LineKind::Device:
      line.bytes = openDevice(options.linePath, options.baud);
      readyName = options.linePath;
      break;
    case LineKind::Tcp: {
      TcpListener listener = listenTcp(options.linePath);
      line.listener = std::move(listener.socket);
      readyName = listener.name;
      break;
    }
  }
  LineSession session(options, content, logLine);
  // Printed only once the line is open, and flushed by std::endl so that a program reading a pipe
  // sees it at once.
  std::cout << "ready " << readyName << std::endl;
  const int status = serve(options, line, session, signals);
  if (options.log) logDrops(session);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const CommandLine commandLine = parseCommandLine(arguments);
  if (commandLine.help) {
    std::cout << helpText();
    return 0;
  }
  if (!commandLine.options) {
    std::cerr << "ctlemu: " << commandLine.error << "\nTry ctlemu --help.\n";
    return kExitBadValue;
  }
  // std::system_error derives from std::runtime_error, so its handler must come first, or system
  // failures would leave with code 2 instead of 1.
  try {
    return run(*commandLine.options);
  } catch (const std::system_error& failure) {
    std::cerr << "ctlemu: " << failure.what() << '\n';
    return kExitStartFailure;
  } catch (const std::runtime_error& badValue) {
    std::cerr << "ctlemu: " << badValue.what() << '\n';
    return kExitBadValue;
  }
}
