// Reads a FLASH area from ctlemu on a noisy line, portion by portion, and
// compares the time with what the retries alone must cost: a damaged answer
// is one more exchange, so the retry-optimal time is the clean time ×
// (portions + retries) / portions.
//
//   bench_noisy_line [--baud N] [--kib N] [--portion N] [--seed N]
//   bench_noisy_line --sizes 1 [--baud N] [--kib N] [--seed N]
//
// For each rate of bit flips per byte of the answers (0, 1e-4, 3e-4: about
// 10 % and 27 % of 1 KiB answers damaged) ctlemu starts afresh on a pseudo-terminal, paced at --baud
// (default 115200), serving a FLASH file of --kib KiB (default 128) made here.
// Three ways of reading it:
//   library    _zrvCL_fRequest of zrvCLNK.so, a damaged portion asked again at once;
//   ctltool    RequestTransport::ReadAreaPortion with ctltool's exchange policy
//              (series of ten attempts, no pause between them);
//   ctlaccess  the same with the window's policy, which pauses 100 ms after each
//              failed attempt.
// ctltool's time should stay within 1/0.95 of the retry-optimal time (a ratio
// of at least 0.95).
//
// With --sizes 1 it prints instead the time of the whole read through the
// programs' portion loop and ctltool's policy for every portion size of the
// link panel's list and for the adaptive size (ctltool's --portion auto), on
// a line whose noise hits the requests as well as the answers (ctlemu
// --noise-both-ways): bit flip rates of 0, 1e-4, 3e-4, 1e-3 and 2e-3 per
// byte, a rate that changes from 1e-4 to 1e-3 halfway through the read, and
// one byte damaged in 30 % of the frames whatever their length
// (--corrupt-rate 0.3). Beside them the retry-optimal time: the best size of
// the list, each attempt costing its bytes on the wire (16-byte request,
// n + 16-byte answer) plus the overhead per attempt measured at that size on
// the clean line, and needing 1/p attempts, p = (1 - b)^(n + 32) (for the
// damaged frames p = 0.7^2); at the change each half at its own best size.
// Then auto's time against it, against the best fixed size and against 1024
// (goals: at least 0.90 of retry-optimal from 1e-4 to 1e-3, at least the best
// fixed size, the clean line at least 0.99 of ideal, at least 0.95 of 1024
// with the damaged frames), auto's time-outs, and the sizes auto chose.
// Every answer reported good is checked against its request as the programs
// check it and compared with the file; "wrong" counts those that fail either
// and must stay 0. Exit code 0 when every portion was read and
// none was wrong, 1 otherwise, 2 for bad arguments.
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "ctlaccess/core/link_panel.h"
#include "ctlaccess/core/portion_sizer.h"
#include "ctlaccess/core/request_transport.h"
#include "ctlaccess/transfer/transfer.h"
#include "link/binding.h"
#include "link/port_settings.h"
#include "platform/dynamic_library.h"
#include "tests/support/emulator_process.h"
#include "wire/payloads.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kPort = 1;  // COM2
constexpr std::uint8_t kNetNumber = 33;
constexpr int kMaxAttempts = 50;
constexpr std::array kBitFlipRates{0.0, 1e-4, 3e-4};

struct Options {
  unsigned baud = 115200;
  unsigned kib = 128;
  std::uint16_t portion = 1024;
  unsigned seed = 7;
  bool sizes = false;
};

std::optional<Options> parse(int argc, char** argv) {
  if (argc % 2 == 0) return std::nullopt;
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const unsigned long value = std::strtoul(argv[i + 1], nullptr, 10);
    if (name == "--baud" && value > 0) {
      options.baud = static_cast<unsigned>(value);
    } else if (name == "--kib" && value >= 1 && value <= 512) {
      options.kib = static_cast<unsigned>(value);
    } else if (name == "--portion" && value >= 1 && value <= wire::kMaxPortionData) {
      options.portion = static_cast<std::uint16_t>(value);
    } else if (name == "--seed") {
      options.seed = static_cast<unsigned>(value);
    } else if (name == "--sizes") {
      options.sizes = value != 0;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

struct Run {
  double seconds = 0;
  long portions = 0;
  long retries = 0;
  std::map<std::int32_t, long> failures;  // by code
  long wrong = 0;
  bool complete = false;
};

// The request function as bound, counted: the ctlaccess path hides its attempts.
ZrvRequestFunction boundRequest = nullptr;
long requestCalls = 0;
std::map<std::int32_t, long> requestFailures;
int32_t countedRequest(int32_t port, const uint8_t* request, uint16_t length, uint8_t* response, uint16_t capacity,
                       uint16_t* responseLength) {
  ++requestCalls;
  const int32_t result = boundRequest(port, request, length, response, capacity, responseLength);
  if (result != 0) ++requestFailures[result];
  return result;
}

std::string failureText(const std::map<std::int32_t, long>& failures) {
  std::string text;
  for (const auto& [code, count] : failures) text += std::to_string(code) + ":" + std::to_string(count) + " ";
  return text.empty() ? "-" : text;
}

class NoPendingMessages final : public platform::PendingMessages {
 public:
  void letRun() override {}
};

class NoBoxes final : public platform::MessageBoxes {
 public:
  platform::BoxAnswer show(const QString&, const QString&, platform::BoxType) override {
    return platform::BoxAnswer::No;
  }
};

// Whether the data of a portion answer are the `count` bytes of the file at `offset`.
bool holdsPortion(std::span<const std::uint8_t> data, std::uint16_t count, const Bytes& flash, std::uint32_t offset) {
  return std::ranges::equal(data, std::span(flash).subspan(offset, count));
}

template <typename ReadPortion>
Run readArea(const Bytes& flash, std::uint16_t portion, ReadPortion readPortion) {
  Run run;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t offset = 0; offset < flash.size(); offset += portion) {
    const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(portion, flash.size() - offset));
    if (!readPortion(offset, count, run)) return run;
    ++run.portions;
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.complete = true;
  return run;
}

Run readThroughLibrary(const linklib::LinkFunctions& lib, const Bytes& flash, std::uint16_t portion) {
  std::array<std::uint8_t, wire::kMaxPayload> response{};
  return readArea(flash, portion, [&](std::uint32_t offset, std::uint16_t count, Run& run) {
    const Bytes request = wire::portionRequest(kNetNumber, wire::AreaFlashSystem, count, offset);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      std::uint16_t length = 0;
      const std::int32_t result = lib.request(kPort, request.data(), static_cast<std::uint16_t>(request.size()),
                                              response.data(), static_cast<std::uint16_t>(response.size()), &length);
      if (result == 0) {
        const auto answer = std::span<const std::uint8_t>(response).first(length);
        if (wire::checkAnswer(request, answer) != wire::AnswerFault::None ||
            !holdsPortion(wire::answerPortionData(answer), count, flash, offset)) {
          ++run.wrong;
        }
        return true;
      }
      if (lib.chkErrType(result) != 0) {
        std::fprintf(stderr, "portion at %u: %s\n", offset, lib.err2str(result));
        return false;
      }
      ++run.retries;
      ++run.failures[result];
    }
    std::fprintf(stderr, "portion at %u: no good answer in %d attempts\n", offset, kMaxAttempts);
    return false;
  });
}

Run readThroughTransport(const linklib::LinkFunctions& lib, const Bytes& flash, std::uint16_t portion,
                         bool windowPolicy) {
  linklib::LinkFunctions counted = lib;
  boundRequest = lib.request;
  counted.request = countedRequest;
  requestCalls = 0;
  requestFailures.clear();
  NoPendingMessages pending;
  NoBoxes boxes;
  ctlaccess::BoxExchangePolicy windowPause(boxes, QStringLiteral("bench_noisy_line"),
                                           [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  ctlaccess::SeriesExchangePolicy commandLine(5);
  ctlaccess::ExchangePolicy& policy = windowPolicy ? static_cast<ctlaccess::ExchangePolicy&>(windowPause) : commandLine;
  ctlaccess::LinkContext context;
  context.Port = kPort;
  context.NetNumber = kNetNumber;
  context.Busy = 1;
  ctlaccess::TransportHost host{&counted, &boxes, &pending, &policy, QStringLiteral("bench_noisy_line")};
  ctlaccess::RequestTransport transport(context, std::move(host));
  Run run = readArea(flash, portion, [&](std::uint32_t offset, std::uint16_t count, Run& r) {
    const auto data = transport.ReadAreaPortion(wire::AreaFlashSystem, count, offset, ctlaccess::Operation::None, true);
    if (!data) {
      std::fprintf(stderr, "portion at %u: %s\n", offset, lib.err2str(data.failure().code));
      return false;
    }
    if (!holdsPortion(*data, count, flash, offset)) ++r.wrong;
    return true;
  });
  run.retries = requestCalls - run.portions;
  run.failures = requestFailures;
  return run;
}

struct SizedRead {
  double seconds = 0;
  std::uint64_t timeouts = 0;
};

// The whole area through the programs' portion loop with ctltool's policy
// (its series never run out here), each portion as `sizer` says; the seconds
// it took and its time-outs, or nothing when it did not end whole.
std::optional<SizedRead> readWithSizer(const linklib::LinkFunctions& lib, const Bytes& flash, ctlaccess::PortionSizer& sizer) {
  NoPendingMessages pending;
  NoBoxes boxes;
  ctlaccess::SeriesExchangePolicy policy(1000);
  ctlaccess::LinkContext context;
  context.Port = kPort;
  context.NetNumber = kNetNumber;
  context.Busy = 1;
  ctlaccess::RequestTransport transport(context, {&lib, &boxes, &pending, &policy, QStringLiteral("bench_noisy_line")});
  Bytes read;
  ctlaccess::PortionHooks hooks;
  hooks.takePortion = [&read](std::span<const std::uint8_t> data) { read.insert(read.end(), data.begin(), data.end()); };
  const auto start = std::chrono::steady_clock::now();
  const auto done = ctlaccess::ReadAreaPortions(transport, wire::AreaFlashSystem, static_cast<std::uint32_t>(flash.size()),
                                                sizer, ctlaccess::Operation::None, hooks);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!done || read != flash) return std::nullopt;
  const auto& failures = transport.statistics().failures;
  const auto timeouts = failures.find(ZRV_ERR_TIMEOUT);
  return SizedRead{seconds, timeouts == failures.end() ? 0 : timeouts->second};
}

struct Noise {
  const char* name;
  double rate;
  double laterRate = -1;    // after half the read's answer bytes; negative: none
  double frameDamage = 0;   // --corrupt-rate
};

// The retry-optimal time of a read at a steady noise: the best size, each
// attempt its bytes on the wire and the clean line's overhead at that size.
double retryOptimal(const Noise& noise, double rate, double share, std::size_t bytes, double characterSeconds,
                    const std::map<std::uint16_t, double>& overhead) {
  double best = 0;
  for (const auto& [size, perAttempt] : overhead) {
    const double frames = static_cast<double>(size) + 32;
    const double whole = noise.frameDamage > 0 ? (1 - noise.frameDamage) * (1 - noise.frameDamage)
                                               : std::pow(1 - rate, frames);
    const double portions = std::ceil(share * static_cast<double>(bytes) / size);
    const double seconds = portions * (frames * characterSeconds + perAttempt) / whole;
    best = best == 0 ? seconds : std::min(best, seconds);
  }
  return best;
}

// The table of --sizes: every size of the list and auto at each noise.
int sizesTable(const linklib::LinkFunctions& lib, const Bytes& flash, const QString& flashPath, const Options& options) {
  const Noise noises[] = {{"0", 0},      {"1e-4", 1e-4}, {"3e-4", 3e-4},          {"1e-3", 1e-3},
                          {"2e-3", 2e-3}, {"1e-4>1e-3", 1e-4, 1e-3}, {"frames30%", 0, -1, 0.3}};
  const double characterSeconds = 10.0 / options.baud;
  std::printf("line %u baud, %zu bytes of FLASH, seconds per read, noise both ways, ctlemu --seed %u\n", options.baud,
              flash.size(), options.seed);
  std::printf("%-10s", "flips/B");
  for (const std::uint16_t size : ctlaccess::PortionSizes) std::printf(" %7u", size);
  std::printf(" %7s %7s %7s %7s %7s %5s  %s\n", "auto", "optimal", "opt/au", "best/au", "1024/au", "t/o", "sizes auto chose");
  bool allGood = true;
  // The overhead of an attempt at each size beyond its bytes on the wire, on the clean line.
  std::map<std::uint16_t, double> overhead;
  for (const Noise& noise : noises) {
    std::printf("%-10s", noise.name);
    double best = 0;
    double fixed1024 = 0;
    for (int column = 0; column <= static_cast<int>(ctlaccess::PortionSizes.size()); ++column) {
      QStringList arguments{QStringLiteral("--baud"), QString::number(options.baud), QStringLiteral("--flash-file"),
                            flashPath, QStringLiteral("--seed"), QString::number(options.seed),
                            QStringLiteral("--noise-both-ways")};
      if (noise.frameDamage > 0) {
        arguments << QStringLiteral("--corrupt-rate") << QString::number(noise.frameDamage);
      } else {
        arguments << QStringLiteral("--bit-flip-rate") << QString::number(noise.rate);
      }
      // Halfway: the answers' bytes of half the area, at the largest portions.
      if (noise.laterRate >= 0) {
        arguments << QStringLiteral("--bit-flip-change") << QStringLiteral("%1:%2").arg(flash.size() / 2).arg(noise.laterRate);
      }
      testsupport::EmulatorProcess emulator;
      if (!emulator.start(arguments)) {
        std::fprintf(stderr, "ctlemu: %s\n", qPrintable(emulator.errorText()));
        return 1;
      }
      ::setenv(linklib::overrideVariable(kPort).constData(),
               qPrintable(emulator.linkPath() + u',' + QString::number(options.baud)), 1);
      if (const std::int32_t opened = lib.open(kPort); opened < 0) {
        std::fprintf(stderr, "open: %s\n", lib.err2str(opened));
        return 1;
      }
      const bool adaptive = column == static_cast<int>(ctlaccess::PortionSizes.size());
      const std::uint16_t size = adaptive ? 0 : ctlaccess::PortionSizes[static_cast<std::size_t>(column)];
      ctlaccess::FixedPortionSize fixed(size);
      ctlaccess::AdaptivePortionSize automatic(ctlaccess::PortionSizes, characterSeconds);
      ctlaccess::PortionSizer& sizer = adaptive ? static_cast<ctlaccess::PortionSizer&>(automatic) : fixed;
      const auto read = readWithSizer(lib, flash, sizer);
      lib.close(kPort);
      allGood = allGood && read.has_value();
      if (!read) {
        std::printf(" %7s", "failed");
        std::fflush(stdout);
        continue;
      }
      std::printf(" %7.2f", read->seconds);
      std::fflush(stdout);
      if (!adaptive) {
        best = best == 0 ? read->seconds : std::min(best, read->seconds);
        if (size == 1024) fixed1024 = read->seconds;
        if (noise.rate == 0 && noise.frameDamage == 0) {
          const double portions = std::ceil(static_cast<double>(flash.size()) / size);
          overhead[size] = read->seconds / portions - (size + 32) * characterSeconds;
        }
        continue;
      }
      double optimal = 0;
      if (overhead.size() == ctlaccess::PortionSizes.size()) {
        optimal = noise.laterRate < 0
                      ? retryOptimal(noise, noise.rate, 1, flash.size(), characterSeconds, overhead)
                      : retryOptimal(noise, noise.rate, 0.5, flash.size(), characterSeconds, overhead) +
                            retryOptimal(noise, noise.laterRate, 0.5, flash.size(), characterSeconds, overhead);
      }
      std::printf(" %7.2f %7.3f %7.3f %7.3f %5llu  %s", optimal, optimal / read->seconds, best / read->seconds,
                  fixed1024 / read->seconds, static_cast<unsigned long long>(read->timeouts),
                  qPrintable(ctlaccess::PortionSizeRecordText(automatic.record())));
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return allGood ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--baud N] [--kib N] [--portion N] [--seed N]\n", argv[0]);
    return 2;
  }

  QTemporaryDir folder;
  ::setenv("ZRVCLNK_INI", qPrintable(folder.filePath(QStringLiteral("zrvCLNK.ini"))), 1);
  Bytes flash(std::size_t{options->kib} * 1024);
  std::mt19937 random(options->seed);
  std::ranges::generate(flash, [&random] { return static_cast<std::uint8_t>(random()); });
  const QString flashPath = folder.filePath(QStringLiteral("flash.bin"));
  QFile flashFile(flashPath);
  if (!flashFile.open(QIODevice::WriteOnly) ||
      flashFile.write(reinterpret_cast<const char*>(flash.data()), static_cast<qint64>(flash.size())) !=
          static_cast<qint64>(flash.size())) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(flashPath));
    return 1;
  }
  flashFile.close();

  linklib::LinkFunctions lib;
  auto table = linklib::makeLinkFunctionTable(lib);
  const QString libraryPath = QCoreApplication::applicationDirPath() + QStringLiteral("/zrvCLNK.so");
  if (linklib::ResolveFunctionTable(platform::loadLibrary(libraryPath), table.data()) != 0) {
    std::fprintf(stderr, "cannot bind %s\n", qPrintable(libraryPath));
    return 1;
  }
  lib.init();
  if (options->sizes) return sizesTable(lib, flash, flashPath, *options);

  std::printf("line %u baud, %zu bytes of FLASH in portions of %u, ctlemu --seed %u\n", options->baud, flash.size(),
              options->portion, options->seed);
  std::printf("%-10s %8s %9s %8s %9s %9s %7s %6s  %s\n", "path", "flips/B", "time s", "retries", "damaged",
              "optimal s", "ratio", "wrong", "failed attempts by code");
  bool allGood = true;
  enum class Path { Library, Ctltool, Ctlaccess };
  for (const Path path : {Path::Library, Path::Ctltool, Path::Ctlaccess}) {
    double cleanSeconds = 0;
    for (const double rate : kBitFlipRates) {
      testsupport::EmulatorProcess emulator;
      if (!emulator.start({QStringLiteral("--baud"), QString::number(options->baud), QStringLiteral("--flash-file"),
                           flashPath, QStringLiteral("--bit-flip-rate"), QString::number(rate),
                           QStringLiteral("--seed"), QString::number(options->seed)})) {
        std::fprintf(stderr, "ctlemu: %s\n", qPrintable(emulator.errorText()));
        return 1;
      }
      const QString link = emulator.linkPath() + u',' + QString::number(options->baud);
      ::setenv(linklib::overrideVariable(kPort).constData(), qPrintable(link), 1);
      if (const std::int32_t opened = lib.open(kPort); opened < 0) {
        std::fprintf(stderr, "open: %s\n", lib.err2str(opened));
        return 1;
      }
      const Run run = path == Path::Library ? readThroughLibrary(lib, flash, options->portion)
                                            : readThroughTransport(lib, flash, options->portion, path == Path::Ctlaccess);
      lib.close(kPort);
      allGood = allGood && run.complete && run.wrong == 0;
      if (!run.complete) continue;
      if (rate == 0) cleanSeconds = run.seconds;
      const double optimal =
          cleanSeconds * static_cast<double>(run.portions + run.retries) / static_cast<double>(run.portions);
      const double damaged = 100.0 * static_cast<double>(run.retries) / static_cast<double>(run.portions + run.retries);
      const char* name = path == Path::Library ? "library" : path == Path::Ctltool ? "ctltool" : "ctlaccess";
      std::printf("%-10s %8.0e %9.2f %8ld %8.1f%% %9.2f %7.3f %6ld  %s\n", name,
                  rate, run.seconds, run.retries, damaged, optimal, optimal / run.seconds, run.wrong,
                  failureText(run.failures).c_str());
      std::fflush(stdout);
    }
  }
  return allGood ? 0 : 1;
}
