// Memory of the information button against the size of the journal header:
// the same operation as the window's button, the real link library and an unpaced
// ctlemu serving a journal file, portions of 1024 bytes. The header is held
// in memory once, so the resident set may grow by the header's size and no
// more.
//   bench_controller_info_memory
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/journal_download_rig.h"
#include "ctlaccess/services/controller_info.h"
#include "zarven/journal_generator.h"

namespace {

// The largest resident set seen, sampled before each portion and once the
// header has been checked, while the whole header is still held.
struct Sampler {
  void sample() { largestRssKiB = std::max(largestRssKiB, bench::readProcessMemory().currentKiB); }
  uint64_t largestRssKiB = 0;
};

std::vector<uint8_t> journalFileBytes(const zarven::Journal& journal) {
  std::vector<uint8_t> bytes = journal.header;
  bytes.insert(bytes.end(), journal.data.begin(), journal.data.end());
  return bytes;
}

// A sound journal of `variables` Int16 variables and two records.
std::vector<uint8_t> soundJournal(uint16_t variables) {
  zarven::JournalDescription description;
  description.controllerName = "Стенд памяти";
  description.versionText = "bench";
  for (uint16_t v = 0; v < variables; ++v) description.variables.push_back({v, zarven::VariableType::Int16, "v"});
  return journalFileBytes(zarven::buildJournal(description, zarven::RecordRun{2, {2024, 1, 1, 0, 0, 0, 0}, 1000, {}}));
}

// The longest header a journal file can declare: 65535 variables. Its start
// is sound, so ctlemu serves it; its descriptors are zeros, which the journal
// library refuses once it has the whole header.
std::vector<uint8_t> longestHeader() {
  namespace layout = zarven::layout;
  std::vector<uint8_t> header = soundJournal(1);
  header.resize(layout::headerLength(65535));
  zarven::writeU16(&header[layout::kVariableCountAt], 65535);
  zarven::writeU32(&header[layout::kHeaderLengthAt], static_cast<uint32_t>(header.size()));
  zarven::writeU32(&header[layout::kDataLengthAt], 0);
  zarven::writeU16(&header[layout::kRecordSizeAt], layout::kRecordTimeSize);
  zarven::writeU16(&header[layout::kRecordCountAt], 0);
  std::fill(header.begin() + layout::kDescriptorsAt, header.end(), uint8_t{0});
  zarven::sealHeader(header);
  return header;
}

struct Shape {
  const char* name;
  std::vector<uint8_t> file;
};

// One click on the information button against ctlemu serving `file`.
bool measure(bench::JournalDownloadRig& rig, const Shape& shape, const QTemporaryDir& folder) {
  const QString path = folder.filePath(QStringLiteral("journal.dat"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char*>(shape.file.data()), static_cast<qint64>(shape.file.size())) !=
          static_cast<qint64>(shape.file.size())) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  file.close();
  testsupport::EmulatorProcess emulator;
  if (!emulator.start({QStringLiteral("--journal-file"), path})) {
    std::fprintf(stderr, "%s\n", qPrintable(emulator.errorText()));
    return false;
  }
  if (!rig.connect(emulator.linkPath())) return false;

  ctlaccess::ProgramState& state = rig.state();
  const auto size = state.transport().ReadAreaSize(ctlaccess::AreaJournalHeader, ctlaccess::Operation::None, true);
  const uint32_t headerSize = size ? *size : 0;
  Sampler view;
  const bench::ProcessMemory before = bench::readProcessMemory();
  view.largestRssKiB = before.currentKiB;
  ctlaccess::InformationProgress progress;
  progress.beforePortion = [&view](int) { view.sample(); };
  const auto start = std::chrono::steady_clock::now();
  const auto information = ctlaccess::ReadControllerInformation(state, progress);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  view.sample();

  const bool read = information.ok();
  const bool summary = read && information->summary != nullptr;
  const double growthKiB = static_cast<double>(view.largestRssKiB - before.currentKiB);
  std::printf("%-10s  %10u  %8.2f  %9.1f  %9.1f  %9.1f  %9.1f  %6.2f  %s\n", shape.name, headerSize, seconds,
              static_cast<double>(before.currentKiB) / 1024.0, static_cast<double>(view.largestRssKiB) / 1024.0,
              growthKiB, headerSize / 1024.0, headerSize != 0 ? growthKiB * 1024.0 / headerSize : 0.0,
              !read ? "NOT READ" : summary ? "summary" : qPrintable(information->headerCheckText));
  std::fflush(stdout);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc > 1) {
    std::fprintf(stderr, "usage: bench_controller_info_memory\n");
    return 2;
  }
  bench::JournalDownloadRig rig;
  QTemporaryDir folder;
  if (!folder.isValid() || !rig.bind()) return 1;
  const Shape shapes[] = {
      {"small", soundJournal(62)},
      {"largest", soundJournal(32763)},  // the most Int16 values a record of 65535 bytes holds
      {"longest", longestHeader()},
  };
  std::printf("%-10s  %10s  %8s  %9s  %9s  %9s  %9s  %6s  %s\n", "header", "bytes", "seconds", "RSS0 MiB", "RSSmax",
              "grow KiB", "hdr KiB", "ratio", "outcome");
  bool allRead = true;
  for (const Shape& shape : shapes) allRead = measure(rig, shape, folder) && allRead;
  return allRead ? 0 : 1;
}
