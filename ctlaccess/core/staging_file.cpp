/*
 * Keeps a transfer's data on disk from creation, through appended portions, to deletion or handing
 * over to the user. held_ says that there is a file to answer for, handleOpen_ that it still takes
 * data. Portions go in between OpenTempFile and CloseTempFile; DeleteTempFile or KeepTempFile then
 * ends the hold.
 */
#include "ctlaccess/core/staging_file.h"

#include <QFile>

namespace ctlaccess {

QString StagingFile::BuildTempFileName(qsizetype size) const {
  const qsizetype dot = host_.programFileName.lastIndexOf(u'.');
  const QString stem = dot < 0 ? host_.programFileName : host_.programFileName.left(dot);
  const QString fileName = stem + QStringLiteral(".TMP");
  // A temporary folder too long to hold the name, however long, gives way to
  // the program's own folder; so does one where no folder can be made.
  const auto fits = [&](const QString& parent) {
    // The stem counts twice, in the folder's name and in the file's: "ctlaccess.exe" needs 9
    // characters and then 13 for "ctlaccess.TMP", besides the parent and the tail.
    return !parent.isEmpty() &&
           parent.size() + stem.size() + platform::PrivateFolder::kNameTail + fileName.size() <= size;
  };
  const QString temporary = host_.temporaryFolder();
  if (!(fits(temporary) && folder_.make(temporary, stem)) && fits(host_.programDir)) {
    (void)folder_.make(host_.programDir, stem);
  }
  const QString name = folder_.path().isEmpty() ? QString() : folder_.path() + fileName;
  const bool usable = !name.isEmpty() && name.size() <= size && !QStringLiteral("\\.:/").contains(name.back());
  if (usable) return name;
  host_.boxes->show(QStringLiteral("Не могу получить\nимя для временного файла"), host_.programPath,
                    platform::BoxType::Error);
  return {};
}

void StagingFile::OpenTempFile() {
  name_ = BuildTempFileName(kFileNameRoom);
  if (name_.isEmpty()) return;
  held_ = false;
  if (!file_.create(name_)) {
    host_.boxes->show(QStringLiteral(" Не могу создать временный файл\n\"%1\"").arg(name_), host_.programPath,
                      platform::BoxType::Error);
    name_.clear();
    return;
  }
  held_ = true;
  handleOpen_ = true;
}

bool StagingFile::WriteTempFile(const uint8_t* data, uint16_t count) {
  if (!held_) return false;
  // A write after CloseTempFile is treated as a failed one: message, file deleted, false.
  if (!handleOpen_ || !file_.append(data, count)) {
    host_.boxes->show(QStringLiteral(" Ошибка записи во временный файл\n\"%1\"").arg(name_), host_.programPath,
                      platform::BoxType::Error);
    DeleteTempFile();
    return false;
  }
  return true;
}

// file_ itself stays open, so its lock lasts until the file is deleted or kept.
void StagingFile::CloseTempFile() { handleOpen_ = false; }

void StagingFile::KeepTempFile() {
  if (!held_) return;
  handleOpen_ = false;
  file_.close();
  // With held_ cleared, a later DeleteTempFile does nothing and the kept file survives.
  held_ = false;
  folder_.leave();
  host_.boxes->show(QStringLiteral(" Данные остались во временном файле\n\"%1\"").arg(name_), host_.programPath,
                    platform::BoxType::Warning);
}

void StagingFile::DeleteTempFile() {
  if (!held_) return;
  handleOpen_ = false;
  // The name is removed before file_ is closed, while the lock is still held.
  if (!name_.isEmpty()) QFile::remove(name_);
  file_.close();
  held_ = false;
}

}  // namespace ctlaccess
