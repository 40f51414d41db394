// The records table's model: its rows and texts come from the file's bytes.
#include <gtest/gtest.h>

#include <bit>

#include "ctljournal/core/records_model.h"
#include "ctljournal/core/tests/journal_of.h"

namespace ctljournal {
namespace {

// Asks for each cell's display text through the model's index, as a view does, so formatting and
// column order are tested together.
QStringList rowTexts(const RecordsModel& model, int row) {
  QStringList texts;
  for (int column = 0; column < model.columnCount(); ++column) texts << model.index(row, column).data().toString();
  return texts;
}

// The texts follow the locale the model is given; each test gives its own.
class RecordsModelTest : public ::testing::Test {
 protected:
  // A fixed locale keeps the expected texts the same on a machine with any regional settings.
  RecordsModelTest() { model.setNumberLocale(QLocale::c()); }
  RecordsModel model;
};

TEST_F(RecordsModelTest, ShowsEveryRecordWithItsNumberTimeAndValues) {
  const zarven::JournalReader journal = journalOf(testsupport::fiveTypeJournal(1000));
  // With no journal set the model is an empty table and not an error.
  EXPECT_EQ(model.rowCount(), 0);
  model.setJournal(&journal);
  EXPECT_EQ(model.rowCount(), 1000);
  // Number, time and five variables make seven columns. This is an ASSERT because the comparisons
  // below have no meaning with another count.
  ASSERT_EQ(model.columnCount(), 7);
  QStringList headers;
  for (int column = 0; column < 7; ++column) headers << model.headerData(column, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"№", "Время", "Давление", "Уровень", "Счётчик", "Импульсы", "Т \"подачи\", °C"}));
  EXPECT_EQ(model.headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString(),
            QStringLiteral("Т \"подачи\", °C\nПеременная 7, тип вещественное 32 бита"))
      << "the whole name, which a narrow column cuts";

  // Row 0 holds the least values of the signed types, where a wrong width or sign would show at
  // once. The float reads 0.1 and not 0.10000000149, so it is written with only the digits a
  // 32-bit value needs.
  EXPECT_EQ(rowTexts(model, 0),
            (QStringList{"1", "01.01.2024 00:00:00.000", "-32768", "0", "-2147483648", "0", "0.1"}));
  // Record 1000 is 999 × 2.5 s = 41 min 37.5 s on.
  EXPECT_EQ(rowTexts(model, 999),
            (QStringList{"1000", "01.01.2024 00:41:37.500", "120", "40000", "-2147483648", "0", "-inf"}));
  EXPECT_FALSE(model.index(0, kTimeColumn).data(RecordsModel::TimeIsNoDateRole).toBool());
}

// One decimal separator, the locale's, for times and values alike.
TEST_F(RecordsModelTest, TimesAndValuesTakeTheLocalesDecimalSeparator) {
  const zarven::JournalReader journal = journalOf(testsupport::fiveTypeJournal(30));
  model.setJournal(&journal);
  model.setNumberLocale(QLocale(QLocale::Russian, QLocale::Russia));
  // Row 1 is one step of 2.5 s after the start. The values are the greatest of their types and
  // carry no digit grouping, although the Russian locale has a group separator. The float keeps
  // the sign of its negative zero.
  EXPECT_EQ(rowTexts(model, 1),
            (QStringList{"2", "01.01.2024 00:00:02,500", "32767", "65535", "2147483647", "4294967295", "-0"}));
  // Eight digits are what it takes to tell this float from its neighbours; fewer would read back
  // as another value.
  EXPECT_EQ(model.index(6, 6).data().toString(), QStringLiteral("0,33333334"));
  EXPECT_EQ(model.index(4, 6).data().toString(), QStringLiteral("-3,4028235e+38"));
  // The locale changes while the journal stays set, so the texts must be made on request and not
  // kept from before.
  model.setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(model.index(1, kTimeColumn).data().toString(), QStringLiteral("01.01.2024 00:00:02.500"));
  EXPECT_EQ(model.index(6, 6).data().toString(), QStringLiteral("0.33333334"));
  // 0xFFC00000 is a NaN with its sign bit set; the text must still be plain "nan", without a
  // minus.
  EXPECT_EQ(valueText(zarven::Value{zarven::VariableType::Float32, 0, std::bit_cast<float>(0xFFC00000u)}, QLocale::c()),
            QStringLiteral("nan"));
}

TEST_F(RecordsModelTest, MarksATimeStampThatIsNoDateAndShowsItAsStored) {
  testsupport::WrittenJournal written = testsupport::fiveTypeJournal(3);
  // Each field after the year is out of range, so a conversion through a calendar type would lose
  // or alter them.
  written.records[1].time = {2024, 13, 32, 25, 61, 61, 1500};
  const zarven::JournalReader journal = journalOf(written);
  model.setJournal(&journal);
  const QModelIndex time = model.index(1, kTimeColumn);
  // The 1500 ms show as .500 with one second carried, 61 to 62. The carry stops there: 62 seconds
  // do not roll over into the minutes.
  EXPECT_EQ(time.data().toString(), QStringLiteral("32.13.2024 25:61:62.500")) << "three digits of milliseconds";
  EXPECT_TRUE(time.data(RecordsModel::TimeIsNoDateRole).toBool());
  EXPECT_FALSE(time.data(Qt::ToolTipRole).toString().isEmpty());
  // The mark belongs to the time cell alone; a value in the same row does not carry it.
  EXPECT_FALSE(model.index(1, kFirstVariableColumn).data(RecordsModel::TimeIsNoDateRole).toBool());
}

TEST_F(RecordsModelTest, GoesToTheLastRecordAtOrBeforeATime) {
  const zarven::JournalReader journal = journalOf(testsupport::fiveTypeJournal(100));
  // Without a journal there is no row to give, so the result is empty instead of 0.
  EXPECT_FALSE(model.rowAtOrBefore({2024, 1, 1, 0, 0, 0, 0}));
  model.setJournal(&journal);
  // Records are 2.5 s apart, so row 2 lies exactly at 5.000 s and counts as "at". One millisecond
  // earlier the answer falls back to row 1, at 2.5 s.
  EXPECT_EQ(model.rowAtOrBefore({2024, 1, 1, 0, 0, 5, 0}), 2);
  EXPECT_EQ(model.rowAtOrBefore({2024, 1, 1, 0, 0, 4, 999}), 1);
  EXPECT_EQ(model.rowAtOrBefore({2023, 1, 1, 0, 0, 0, 0}), 0) << "before the first record: the first";
  // A time past the end gives the last of the 100 records, row 99.
  EXPECT_EQ(model.rowAtOrBefore({2025, 1, 1, 0, 0, 0, 0}), 99);
}

}  // namespace
}  // namespace ctljournal
