#include "platform/output_file.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <io.h>

#include "platform/native_file_win.h"

namespace platform {
namespace {

using windows::nativePath;

QString systemError() { return qt_error_string(static_cast<int>(::GetLastError())); }

bool placeFile(const QString& from, const QString& to, bool replace) {
  // MoveFileExW takes the target's place in one step on the same volume.
  // Without replacing, a target that appeared meanwhile is kept.
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return ::MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(), flags) != 0;
}

}  // namespace

bool OutputFile::fail(const QString& what) {
  error_ = QStringLiteral("%1: %2").arg(what, systemError());
  return false;
}

bool OutputFile::open() {
  discard();
  const QFileInfo target(target_);
  if (!replace_ && target.exists()) {
    error_ = QStringLiteral("%1 exists").arg(target_);
    return false;
  }
  // A new name, created exclusively; the file gets what a new file in that
  // folder gets, as the target would.
  constexpr int kTries = 100;
  for (int i = 0; i < kTries; ++i) {
    const QString name = target.absolutePath() + QStringLiteral("/.") + target.fileName() + u'.' +
                         windows::randomNameTail();
    const HANDLE handle = windows::openNotFollowing(name, GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      break;
    }
    descriptor_ = windows::adoptHandle(handle, _O_RDWR);
    if (descriptor_ < 0) {
      ::DeleteFileW(nativePath(name).c_str());
      break;
    }
    temporary_ = name;
    written_ = 0;
    return true;
  }
  return fail(QStringLiteral("cannot create a file in %1").arg(target.absolutePath()));
}

bool OutputFile::write(const void* data, std::size_t count) {
  if (descriptor_ < 0) return false;
  const auto* bytes = static_cast<const char*>(data);
  while (count > 0) {
    const unsigned portion = count > 0x40000000U ? 0x40000000U : static_cast<unsigned>(count);
    const int written = ::_write(descriptor_, bytes, portion);
    if (written <= 0) return fail(QStringLiteral("cannot write %1").arg(target_));
    bytes += written;
    count -= static_cast<std::size_t>(written);
    written_ += static_cast<uint64_t>(written);
  }
  return true;
}

bool OutputFile::commit() {
  if (descriptor_ < 0) return false;
  if (::_commit(descriptor_) != 0) return fail(QStringLiteral("cannot write %1").arg(target_));
  ::_close(descriptor_);
  descriptor_ = -1;
  if (!placeFile(temporary_, target_, replace_)) {
    const DWORD error = ::GetLastError();
    fail(QStringLiteral("cannot write %1").arg(target_));
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) error_ = QStringLiteral("%1 exists").arg(target_);
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

bool OutputFile::keepAs(const QString& path) {
  if (descriptor_ < 0) return false;
  const bool flushed = ::_commit(descriptor_) == 0;
  ::_close(descriptor_);
  descriptor_ = -1;
  if (!flushed || !placeFile(temporary_, path, true)) {
    fail(QStringLiteral("cannot write %1").arg(path));
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (descriptor_ >= 0) ::_close(descriptor_);
  descriptor_ = -1;
  if (!temporary_.isEmpty()) ::DeleteFileW(nativePath(temporary_).c_str());
  temporary_.clear();
}

}  // namespace platform
