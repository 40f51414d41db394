// How closely ctlemu holds a baud rate, each way: one exchange with a large
// answer (a 1024-byte portion) and one with a large request (a 1065-byte
// object write, refused in 3 bytes), timed at the program's end of a real
// pseudo-terminal against the time the bytes take on the line.
//   bench_ctlemu_line_rate [baud...]   (default: 9600 115200 0)
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "emulator/tests/line_client.h"
#include "tests/support/emulator_process.h"
#include "wire/frame_codec.h"
#include "wire/payloads.h"

namespace {

using ctlemu_test::Bytes;
using ctlemu_test::LineClient;

struct Exchange {
  const char* name;
  Bytes request;
  std::size_t answerPayload;
};

void measure(std::uint32_t baud) {
  testsupport::EmulatorProcess emulator;
  if (!emulator.start({"--baud", QString::number(baud)})) {
    std::fprintf(stderr, "ctlemu did not start: %s\n", qPrintable(emulator.errorText()));
    std::exit(1);
  }
  LineClient line = LineClient::openDevice(emulator.linkPath().toStdString());
  const std::vector<Exchange> exchanges = {
      {"1024-byte portion (down)", wire::portionRequest(33, wire::AreaFlashSystem, 1024, 0),
       wire::kPortionDataOffset + 1024},
      {"1065-byte write (up)", wire::objectWriteRequest(33, 0x0100, Bytes(wire::kMaxObjectData, 0x5A)),
       wire::kErrorAnswerSize},
  };
  for (const Exchange& exchange : exchanges) {
    const std::size_t lineBytes = exchange.request.size() + exchange.answerPayload + 2 * wire::kFrameOverhead;
    const double ideal = baud == 0 ? 0.0 : static_cast<double>(lineBytes) * 10.0 / baud;
    const auto start = std::chrono::steady_clock::now();
    const auto answer = line.exchange(exchange.request, std::chrono::seconds(30));
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!answer || answer->size() != exchange.answerPayload) {
      std::fprintf(stderr, "no proper answer at %u baud\n", baud);
      std::exit(1);
    }
    std::printf("%8u  %-26s %6zu  %9.3f  %9.3f  %7s\n", baud, exchange.name, lineBytes, ideal, taken,
                baud == 0 ? "-" : QByteArray::number(taken / ideal, 'f', 3).constData());
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::uint32_t> rates;
  for (int i = 1; i < argc; ++i) rates.push_back(static_cast<std::uint32_t>(std::strtoul(argv[i], nullptr, 10)));
  if (rates.empty()) rates = {9600, 115200, 0};
  std::printf("%8s  %-26s %6s  %9s  %9s  %7s\n", "baud", "exchange", "bytes", "line, s", "taken, s", "ratio");
  for (std::uint32_t baud : rates) measure(baud);
  return 0;
}
