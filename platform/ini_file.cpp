/*
 * Holds a settings file as a list of lines and edits single lines in place, so comments, blank
 * lines and unknown keys survive a load, write and save. load() fills lines_ and remembers the
 * encoding asked for, read() and write() scan the lines from the top with the same helpers, and
 * save() encodes them with CRLF ends. Section and key names match in either case.
 */
#include "platform/ini_file.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/cp1251_qt.h"
#include "platform/output_file.h"

namespace platform {
namespace {

// Larger files are not settings files of ours; reading them whole is not worth it.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

bool isSectionLine(const QString& trimmed) { return trimmed.startsWith(u'['); }

QString sectionName(const QString& trimmed) {
  const qsizetype close = trimmed.indexOf(u']');
  // In "[Main]" the bracket closes at 5, so four characters from 1 are taken; without a ']' the
  // rest of the line is the name.
  return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

// The key of a "key=value" line, or a null string for any other line.
QString keyOf(const QString& line) {
  const QString trimmed = line.trimmed();
  if (trimmed.isEmpty() || trimmed.startsWith(u';') || isSectionLine(trimmed)) return {};
  const qsizetype eq = trimmed.indexOf(u'=');
  if (eq < 0) return {};
  return trimmed.left(eq).trimmed();
}

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A line break inside a value would split it in the saved file, and its tail could pass for
// another key or section. Tabs are dropped as well.
QString withoutControlCharacters(const QString& value) {
  QString clean;
  clean.reserve(value.size());
  for (QChar c : value) {
    if (c.category() != QChar::Other_Control) clean.append(c);
  }
  return clean;
}

}  // namespace

IniFile IniFile::load(const QString& path, IniText text) {
  IniFile ini;
  ini.text_ = text;
  QFile file(path);
  // A file that is too large or does not open gives an IniFile without lines, so read() then
  // returns its defaults.
  if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) return ini;
  const QByteArray bytes = file.readAll();
  QStringList lines;
  if (text == IniText::Utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    if (!decoder.hasError()) lines = decoded.split(u'\n');
  }
  // Reached with no lines for Windows-1251 text or invalid UTF-8, since splitting even an empty
  // string gives one piece. After the fallback text_ is still Utf8, so save() writes UTF-8.
  if (lines.isEmpty()) {
    for (const QByteArray& line : bytes.split('\n')) lines.append(fromCp1251(QByteArrayView(line)));
  }
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    ini.lines_.append(line);
  }
  // The piece after the final line end is not a line; kept, it would add a blank line at every
  // load and save.
  if (!ini.lines_.isEmpty() && ini.lines_.last().isEmpty()) ini.lines_.removeLast();
  return ini;
}

QString IniFile::read(const QString& section, const QString& key, const QString& defaultValue) const {
  bool inSection = false;
  for (const QString& line : lines_) {
    const QString trimmed = line.trimmed();
    if (isSectionLine(trimmed)) {
      inSection = same(sectionName(trimmed), section);
      continue;
    }
    if (!inSection || !same(keyOf(line), key)) continue;
    QString value = trimmed.mid(trimmed.indexOf(u'=') + 1).trimmed();
    // The size check keeps a lone quote from counting as both opening and closing.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
      value = value.mid(1, value.size() - 2);
    }
    return value;
  }
  return defaultValue;
}

void IniFile::write(const QString& section, const QString& key, const QString& value) {
  const QString newLine = key + u'=' + withoutControlCharacters(value);
  qsizetype sectionStart = -1;
  qsizetype insertAt = -1;  // after the section's last non-blank line
  for (qsizetype i = 0; i < lines_.size(); ++i) {
    const QString trimmed = lines_[i].trimmed();
    if (isSectionLine(trimmed)) {
      // Only the first section of that name is searched. A line added there comes before later
      // sections of the same name, so read() finds it first.
      if (sectionStart >= 0) break;
      if (same(sectionName(trimmed), section)) insertAt = sectionStart = i;
      continue;
    }
    if (sectionStart < 0) continue;
    if (same(keyOf(lines_[i]), key)) {
      lines_[i] = newLine;
      return;
    }
    if (!trimmed.isEmpty()) insertAt = i;
  }
  if (sectionStart < 0) {
    if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_.append(QString());
    lines_.append(u'[' + section + u']');
    lines_.append(newLine);
    return;
  }
  // With the lines [A], x=1, a blank and [B], insertAt is 1 and the new line goes in at 2, ahead
  // of the blank.
  lines_.insert(insertAt + 1, newLine);
}

Expected<Done> IniFile::save(const QString& path) const {
  QByteArray bytes;
  for (const QString& line : lines_) {
    bytes += text_ == IniText::Utf8 ? line.toUtf8() : toCp1251(line);
    bytes += "\r\n";
  }
  return WriteWholeFile(path, bytes, Replacing::Allowed);
}

}  // namespace platform
