// The real zrvCLNK.dll under Windows (Wine here) against a controller
// emulator running natively: through a COM port of the Wine prefix that
// leads to the emulator's pseudo-terminal, and through TCP to an emulator
// that listens as a device server. scripts/test-windows.sh sets up both and
// names them: CTL_LINE_PORTS lists the port indexes (0 = COM1) whose link
// (ZRVCLNK_COMn) leads to an emulator serving CTL_JOURNAL_FILE as its
// journal and CTL_FLASH_FILE as its FLASH system area.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "link/binding.h"
#include "link/link_functions.h"
#include "platform/dynamic_library.h"
#include "wire/payloads.h"
#include "wire/protocol.h"

namespace {

constexpr std::uint8_t kNet = 1;
constexpr std::uint16_t kPortion = 1024;

class WindowsLine : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("CTL_LINE_PORTS").isEmpty()) GTEST_SKIP() << "no line: scripts/test-windows.sh gives one";
    void* module = platform::loadLibrary(QStringLiteral(ZRVCLNK_LIBRARY_PATH));
    ASSERT_NE(module, nullptr);
    auto table = linklib::makeLinkFunctionTable(link_);
    ASSERT_EQ(linklib::ResolveFunctionTable(module, table.data()), 0);
    link_.init();
  }

  // Sends `request` and returns the answer, which must pass the wire's check.
  wire::Bytes exchange(int port, const wire::Bytes& request) {
    std::array<std::uint8_t, wire::kMaxPayload> answer{};
    std::uint16_t length = 0;
    const std::int32_t result = link_.request(port, request.data(), static_cast<std::uint16_t>(request.size()),
                                              answer.data(), static_cast<std::uint16_t>(answer.size()), &length);
    EXPECT_EQ(result, 0) << link_.err2str(result);
    if (result != 0) return {};
    const wire::Bytes bytes(answer.begin(), answer.begin() + length);
    EXPECT_EQ(wire::checkAnswer(request, bytes), wire::AnswerFault::None);
    return bytes;
  }

  // The whole area, portion by portion.
  QByteArray readArea(int port, std::uint16_t area) {
    const wire::Bytes size = exchange(port, wire::areaSizeRequest(kNet, area));
    if (size.empty()) return {};
    const std::uint32_t total = wire::answerAreaSize(size);
    QByteArray bytes;
    while (static_cast<std::uint32_t>(bytes.size()) < total) {
      const auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>(kPortion, total - bytes.size()));
      const wire::Bytes answer =
          exchange(port, wire::portionRequest(kNet, area, count, static_cast<std::uint32_t>(bytes.size())));
      if (answer.empty()) return bytes;
      const auto data = wire::answerPortionData(answer);
      if (data.empty()) return bytes;
      bytes.append(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    }
    return bytes;
  }

  static QByteArray fileBytes(const char* variable) {
    QFile file(qEnvironmentVariable(variable));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  linklib::LinkFunctions link_;
};

TEST_P(WindowsLine, JournalAndFlashAreReadByteForByte) {
  const int port = GetParam();
  if (!qEnvironmentVariable("CTL_LINE_PORTS").split(u',').contains(QString::number(port))) {
    GTEST_SKIP() << "port " << port << " has no line in this run";
  }
  ASSERT_EQ(link_.open(port), port);
  const QByteArray journal = fileBytes("CTL_JOURNAL_FILE");
  ASSERT_FALSE(journal.isEmpty());
  const QByteArray header = readArea(port, wire::AreaJournalHeader);
  const QByteArray data = readArea(port, wire::AreaJournalData);
  EXPECT_TRUE(header + data == journal) << "read " << header.size() << " + " << data.size() << " bytes of "
                                        << journal.size();
  const QByteArray flash = fileBytes("CTL_FLASH_FILE");
  ASSERT_FALSE(flash.isEmpty());
  EXPECT_TRUE(readArea(port, wire::AreaFlashSystem) == flash);
  link_.close(port);
  EXPECT_EQ(link_.isOpen(port), 0);
}

// COM5 is the serial line, COM6 the device server.
INSTANTIATE_TEST_SUITE_P(Lines, WindowsLine, ::testing::Values(4, 5));

}  // namespace
