#pragma once
// The records table as a model over the journal file: a cell's text is made
// when the view asks for it, so 65535 records cost no more than the rows on
// screen. Numbers and times follow the locale it is given, the user's own.
#include <QAbstractTableModel>
#include <QLocale>
#include <optional>

#include "zarven/journal_reader.h"

namespace ctljournal {

// Column 0 the record's number, 1 its time, then one per variable.
inline constexpr int kNumberColumn = 0;
inline constexpr int kTimeColumn = 1;
inline constexpr int kFirstVariableColumn = 2;

// "07.03.2005 10:20:30,250" of the stamp's fields as stored, the seconds'
// fraction after the locale's decimal separator; milliseconds past 999 of a
// stamp that is no date carried into the seconds, as the export writes them.
QString recordTimeText(const zarven::RecordTime& time, const QLocale& locale);
// An integer as an integer, a float in its shortest exact form, with the
// locale's decimal separator and signs; "nan" for any NaN.
QString valueText(const zarven::Value& value, const QLocale& locale);
// "целое 16 бит со знаком" and so on.
QString typeName(zarven::VariableType type);

class RecordsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // True in the time column of a record whose stamp is no date; the window
  // marks such cells.
  static constexpr int TimeIsNoDateRole = Qt::UserRole + 1;

  explicit RecordsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Shows `journal`, or nothing; the journal must outlive its showing.
  void setJournal(const zarven::JournalReader* journal);
  // The locale of the numbers and times shown.
  void setNumberLocale(const QLocale& locale);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The row of the last record stamped at or before `time`, or the first row
  // when every record is later; nothing without records.
  std::optional<int> rowAtOrBefore(const zarven::RecordTime& time) const;

 private:
  const zarven::JournalReader* journal_ = nullptr;
  QLocale locale_ = QLocale::system();
};

}  // namespace ctljournal
