// The whole-file writer on Windows. The new file gets a hidden name of its
// own beside the target, created exclusively and held with no sharing while
// it is written, never through a link or junction; once complete it takes
// the target's name with MoveFileExW, which replaces a link at the target
// rather than what the link names.
#include <QFileInfo>

#include "platform/file_copy.h"
#include "platform/native_file_win.h"
#include "platform/output_file.h"

namespace platform {
namespace {

using windows::nativePath;

HANDLE handleOf(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

OutputFile::OutputFile(QString target, Replacing replacing)
    : target_(QFileInfo(target).absoluteFilePath()), replacing_(replacing) {}

OutputFile::~OutputFile() { discard(); }

Expected<Done> OutputFile::failure(FileFault fault, const QString& path) {
  return fileProblem(fault, path, windows::lastErrorText());
}

Expected<Done> OutputFile::open() {
  discard();
  const QFileInfo target(target_);
  if (replacing_ == Replacing::Refused && directoryEntryExists(target_)) {
    return fileProblem(FileFault::Exists, target_);
  }
  constexpr int kTries = 100;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    const QString name =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.' + windows::randomNameTail();
    const HANDLE handle = windows::openNotFollowing(name, GENERIC_WRITE, 0, CREATE_NEW, nullptr,
                                                    FILE_ATTRIBUTE_HIDDEN);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      break;
    }
    handle_ = reinterpret_cast<intptr_t>(handle);
    temporary_ = name;
    written_ = 0;
    return Done{};
  }
  return failure(FileFault::CannotCreate, target.absolutePath());
}

Expected<Done> OutputFile::write(const void* data, std::size_t count) {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, target_);
  if (const auto reason = windows::writeAll(handleOf(handle_), static_cast<const char*>(data), count)) {
    return fileProblem(FileFault::CannotWrite, target_, *reason);
  }
  written_ += count;
  return Done{};
}

// The complete file under the target's name. Without replacing, MoveFileExW
// fails where a target appeared meanwhile, which is kept.
Expected<Done> OutputFile::place() {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacing_ == Replacing::Allowed ? MOVEFILE_REPLACE_EXISTING : 0);
  if (!::MoveFileExW(nativePath(temporary_).c_str(), nativePath(target_).c_str(), flags)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return fileProblem(FileFault::Exists, target_);
    return fileProblem(FileFault::CannotWrite, target_, windows::errorText(error));
  }
  temporary_.clear();
  return Done{};
}

Expected<Done> OutputFile::commit() {
  if (handle_ < 0) return fileProblem(FileFault::CannotWrite, target_);
  // The file is hidden only while it has its temporary name.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::FlushFileBuffers(handleOf(handle_)) ||
      !::SetFileInformationByHandle(handleOf(handle_), FileBasicInfo, &basic, sizeof basic)) {
    auto failed = failure(FileFault::CannotWrite, target_);
    discard();
    return failed;
  }
  ::CloseHandle(handleOf(handle_));
  handle_ = -1;
  auto placed = place();
  discard();
  return placed;
}

void OutputFile::discard() {
  if (handle_ >= 0) ::CloseHandle(handleOf(handle_));
  handle_ = -1;
  if (!temporary_.isEmpty()) ::DeleteFileW(nativePath(temporary_).c_str());
  temporary_.clear();
}

}  // namespace platform
