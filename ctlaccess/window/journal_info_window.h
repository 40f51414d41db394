#pragma once
// The journal header window: a journal's name over a page "Базовая
// информация". Created hidden at start; shown only for a loaded journal.
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

namespace ctlaccess {

struct JournalRecord {
  QString name;
  int32_t loaded = 0;  // non-zero when the record describes a journal
};

class TFrmJHInfo : public QWidget {
  Q_OBJECT

 public:
  explicit TFrmJHInfo(QWidget* parent = nullptr);

  // 1 when the window was filled (and, with `hold` 0, shown), 0 when there
  // was nothing to show. A null title gives the standard caption.
  int ShowJournalInfo(const JournalRecord* record, int hold, const QString* title);

  QLineEdit* EdJName = nullptr;
  QTabWidget* PgCtrJHInfo = nullptr;
  QWidget* TbSIBase = nullptr;
  QPushButton* BtnLoad = nullptr;
  QPushButton* BtnJHIExit = nullptr;
};

}  // namespace ctlaccess
