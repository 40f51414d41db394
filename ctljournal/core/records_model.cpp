/*
 * Turns journal records into table text on demand, with a reader pointer and a locale as the only
 * state. The view asks for row and column counts, then for cells and headings, which fetch the
 * record's time or value and pass it to the text functions. Changing the journal or the locale
 * resets the model, since either can change what is shown. Without a journal the table is empty.
 */
#include "ctljournal/core/records_model.h"

#include "zarven/journal_export.h"

namespace ctljournal {

QString recordTimeText(const zarven::RecordTime& t, const QLocale& locale) {
  auto digits = [](unsigned value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); };
  // Only the seconds take the carry: 5 s with 1250 ms reads "06,250", while 59 s with 1250 ms
  // reads "60,250" and leaves the minute as stored.
  return digits(t.day, 2) + u'.' + digits(t.month, 2) + u'.' + digits(t.year, 4) + u' ' + digits(t.hour, 2) + u':' +
         digits(t.minute, 2) + u':' + digits(t.second + t.millisecond / 1000u, 2) + locale.decimalPoint() +
         digits(t.millisecond % 1000u, 3);
}

QString valueText(const zarven::Value& value, const QLocale& locale) {
  // The export's exact texts, with the locale's own marks in place of '.', '-' and '+'.
  const std::string plain = value.isInteger() ? std::to_string(value.integer) : zarven::floatText(value.real);
  QString text;
  text.reserve(static_cast<qsizetype>(plain.size()));
  // Works character by character because a sign may also stand in an exponent; digits, "e" and the
  // letters of "nan" pass unchanged.
  for (const char c : plain) {
    switch (c) {
      case '.': text += locale.decimalPoint(); break;
      case '-': text += locale.negativeSign(); break;
      case '+': text += locale.positiveSign(); break;
      default: text += QLatin1Char(c); break;
    }
  }
  return text;
}

QString typeName(zarven::VariableType type) {
  switch (type) {
    case zarven::VariableType::Int16: return QStringLiteral("целое 16 бит со знаком");
    case zarven::VariableType::UInt16: return QStringLiteral("целое 16 бит без знака");
    case zarven::VariableType::Int32: return QStringLiteral("целое 32 бита со знаком");
    case zarven::VariableType::UInt32: return QStringLiteral("целое 32 бита без знака");
    case zarven::VariableType::Float32: return QStringLiteral("вещественное 32 бита");
  }
  // Reached only by a value outside the enumerators. With no default case above, a compiler can
  // warn when a new type is not named here.
  return QStringLiteral("?");
}

void RecordsModel::setJournal(const zarven::JournalReader* journal) {
  // The pointer changes between the two reset calls, so views drop their old indexes and ask for
  // the counts again.
  beginResetModel();
  journal_ = journal;
  endResetModel();
}

void RecordsModel::setNumberLocale(const QLocale& locale) {
  beginResetModel();
  locale_ = locale;
  endResetModel();
}

int RecordsModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() || journal_ == nullptr ? 0 : static_cast<int>(journal_->recordCount());
}

int RecordsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || journal_ == nullptr ? 0 : kFirstVariableColumn + static_cast<int>(journal_->variableCount());
}

QVariant RecordsModel::data(const QModelIndex& index, int role) const {
  if (journal_ == nullptr || !index.isValid()) return {};
  const auto record = static_cast<std::size_t>(index.row());
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      if (column == kNumberColumn) return QString::number(record + 1);
      if (column == kTimeColumn) return recordTimeText(journal_->time(record), locale_);
      return valueText(journal_->value(record, static_cast<std::size_t>(column - kFirstVariableColumn)), locale_);
    case Qt::TextAlignmentRole:
      // The empty answer leaves the time column to the view's default alignment; numbers line up
      // on the right.
      return column == kTimeColumn ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case TimeIsNoDateRole:
      return column == kTimeColumn && !zarven::isCalendarTime(journal_->time(record));
    case Qt::ToolTipRole:
      if (column == kTimeColumn && !zarven::isCalendarTime(journal_->time(record))) {
        return QStringLiteral("Метка времени записи — не дата; показана так, как записана");
      }
      return {};
    default:
      return {};
  }
}

QVariant RecordsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (journal_ == nullptr || orientation != Qt::Horizontal) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (section == kNumberColumn) return role == Qt::DisplayRole ? QStringLiteral("№") : QStringLiteral("Номер записи");
  if (section == kTimeColumn) {
    return role == Qt::DisplayRole
               ? QStringLiteral("Время")
               : QStringLiteral("Время записи (дд.мм.гггг чч:мм:сс%1ммм)").arg(locale_.decimalPoint());
  }
  // A section below 2 wraps to a huge index here, so the next line tests the section too before
  // the index is used.
  const auto variable = static_cast<std::size_t>(section - kFirstVariableColumn);
  if (section < kFirstVariableColumn || variable >= journal_->variableCount()) return {};
  const zarven::Variable& v = journal_->header().variables[variable];
  if (role == Qt::DisplayRole) return QString::fromStdString(v.name);
  // The whole name, which a narrow column cuts.
  return QStringLiteral("%1\nПеременная %2, тип %3")
      .arg(QString::fromStdString(v.name))
      .arg(v.number)
      .arg(typeName(v.type));
}

std::optional<int> RecordsModel::rowAtOrBefore(const zarven::RecordTime& time) const {
  if (journal_ == nullptr || journal_->recordCount() == 0) return std::nullopt;
  const std::size_t found = journal_->lastRecordAtOrBefore(time);
  // The reader's answer is one more than the record's index, with 0 for none: 5 means row 4, and 0
  // falls back to the first row.
  return found == 0 ? 0 : static_cast<int>(found - 1);
}

}  // namespace ctljournal
