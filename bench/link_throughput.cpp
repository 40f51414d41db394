// Reads a whole area of a controller through the link library, portion by
// portion as ctlaccess does, and prints the payload rate against the line's
// ceiling (baud/10 bytes a second).
//
//   bench_link_throughput [--baud N] [--portion N] [--area HEX] [--records N] [--port N]
//
// Without a link for the port (ZRVCLNK_COM<n> unset) it starts ctlemu on a
// pseudo-terminal, paced at --baud (0: unthrottled), with a journal of
// --records records. Every answer is checked against its request as the
// programs check it; exchanges that fail with a code worth retrying, or whose
// answer fails the check, are repeated up to ten times, as the programs do.
#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "link/binding.h"
#include "link/port_settings.h"
#include "platform/dynamic_library.h"
#include "tests/support/emulator_process.h"
#include "wire/payloads.h"

namespace {

struct Options {
  unsigned baud = 9600;
  std::uint16_t portion = 1024;
  std::uint16_t area = wire::AreaJournalData;
  unsigned records = 1000;
  int port = 1;
};

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const unsigned long value = std::strtoul(argv[i + 1], nullptr, name == "--area" ? 16 : 10);
    if (name == "--baud") {
      options.baud = static_cast<unsigned>(value);
    } else if (name == "--portion" && value >= 1 && value <= wire::kMaxPortionData) {
      options.portion = static_cast<std::uint16_t>(value);
    } else if (name == "--area" && value <= 0xFFFF) {
      options.area = static_cast<std::uint16_t>(value);
    } else if (name == "--records") {
      options.records = static_cast<unsigned>(value);
    } else if (name == "--port" && value < linklib::kPortCount) {
      options.port = static_cast<int>(value);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0) return std::nullopt;
  return options;
}

constexpr std::uint8_t kNetNumber = 33;

using Response = std::array<std::uint8_t, wire::kMaxPayload>;

// One exchange with the programs' retry rule, an answer that fails its check
// counting as a failure worth retrying; the result, the attempts made and, on
// success, the answer.
struct Exchanged {
  std::int32_t result = 0;
  int attempts = 0;
  std::span<const std::uint8_t> answer;
};

Exchanged exchange(const linklib::LinkFunctions& lib, int port, std::span<const std::uint8_t> request,
                   Response& response) {
  Exchanged done;
  while (done.attempts < 10) {
    ++done.attempts;
    std::uint16_t length = 0;
    done.result = lib.request(port, request.data(), static_cast<std::uint16_t>(request.size()), response.data(),
                              static_cast<std::uint16_t>(response.size()), &length);
    if (done.result == 0) {
      done.answer = std::span<const std::uint8_t>(response).first(length);
      if (wire::checkAnswer(request, done.answer) == wire::AnswerFault::None) return done;
      done.result = ZRV_ERR_ANSWER_MISMATCH;
      done.answer = {};
    } else if (lib.chkErrType(done.result) != 0) {
      return done;
    }
  }
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: %s [--baud N] [--portion N] [--area HEX] [--records N] [--port N]\n", argv[0]);
    return 2;
  }

  QTemporaryDir settings;
  ::setenv("ZRVCLNK_INI", qPrintable(settings.filePath(QStringLiteral("zrvCLNK.ini"))), 1);
  const QByteArray variable = linklib::overrideVariable(options->port);
  testsupport::EmulatorProcess emulator;
  if (std::getenv(variable.constData()) == nullptr) {
    QStringList arguments{QStringLiteral("--journal-records"), QString::number(options->records)};
    if (options->baud > 0) arguments << QStringLiteral("--baud") << QString::number(options->baud);
    if (!emulator.start(arguments)) {
      std::fprintf(stderr, "ctlemu: %s\n", qPrintable(emulator.errorText()));
      return 1;
    }
    QString link = emulator.linkPath();
    if (options->baud > 0) link += u',' + QString::number(options->baud);
    ::setenv(variable.constData(), qPrintable(link), 1);
  }

  linklib::LinkFunctions lib;
  auto table = linklib::makeLinkFunctionTable(lib);
  const QString libraryPath = QCoreApplication::applicationDirPath() + QStringLiteral("/zrvCLNK.so");
  if (linklib::ResolveFunctionTable(platform::loadLibrary(libraryPath), table.data()) != 0) {
    std::fprintf(stderr, "cannot bind %s\n", qPrintable(libraryPath));
    return 1;
  }
  lib.init();
  if (const std::int32_t opened = lib.open(options->port); opened < 0) {
    std::fprintf(stderr, "open: %s\n", lib.err2str(opened));
    return 1;
  }
  const unsigned baud = lib.paramBaud(options->port);

  Response response{};
  const Exchanged sized = exchange(lib, options->port, wire::areaSizeRequest(kNetNumber, options->area), response);
  if (sized.result != 0) {
    std::fprintf(stderr, "area size: %s\n", lib.err2str(sized.result));
    return 1;
  }
  const std::uint32_t areaSize = wire::answerAreaSize(sized.answer);

  long exchanges = 0;
  long retries = 0;
  std::uint64_t payload = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::uint32_t offset = 0; offset < areaSize;) {
    const auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(options->portion, areaSize - offset));
    const Exchanged portion =
        exchange(lib, options->port, wire::portionRequest(kNetNumber, options->area, count, offset), response);
    exchanges += portion.attempts;
    retries += portion.attempts - 1;
    if (portion.result != 0) {
      std::fprintf(stderr, "portion at %u: %s\n", offset, lib.err2str(portion.result));
      return 1;
    }
    const std::uint16_t returned = wire::answerCount(portion.answer);
    payload += returned;
    offset += returned;
    if (returned == 0) break;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  lib.close(options->port);

  const double rate = static_cast<double>(payload) / seconds;
  std::printf("line        %s\n", options->baud > 0 ? (std::to_string(options->baud) + " baud").c_str()
                                                     : "unthrottled pseudo-terminal");
  std::printf("area        0x%04X, %u bytes, portions of %u\n", options->area, areaSize, options->portion);
  std::printf("exchanges   %ld (%ld retries)\n", exchanges, retries);
  std::printf("time        %.2f s\n", seconds);
  std::printf("payload     %.0f bytes/s\n", rate);
  if (options->baud > 0 && baud > 0) {
    std::printf("efficiency  %.1f %% of baud/10 (%u bytes/s)\n", rate * 1000.0 / baud, baud / 10);
  }
  return 0;
}
