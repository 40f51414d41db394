/*
 * Builds the journal header window once and refills it for each journal. The constructor lays out
 * a read-only name, a tab page and a row of buttons but does not show them; ShowJournalInfo later
 * writes the title and name and decides whether the window appears.
 */
#include "ctlaccess/window/journal_info_window.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ctlaccess {

// Qt::Window makes this a separate top-level window even with a parent, which still owns and
// deletes it.
TFrmJHInfo::TFrmJHInfo(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("FrmJHInfo"));
  resize(473, 296);
  // Its designed place on the screen; a child window would otherwise be
  // placed over its parent.
  move(506, 121);
  auto* layout = new QVBoxLayout(this);
  EdJName = new QLineEdit(this);
  EdJName->setObjectName(QStringLiteral("EdJName"));
  EdJName->setReadOnly(true);
  EdJName->setAccessibleDescription(QStringLiteral("Имя журнала"));
  PgCtrJHInfo = new QTabWidget(this);
  PgCtrJHInfo->setObjectName(QStringLiteral("PgCtrJHInfo"));
  TbSIBase = new QWidget(PgCtrJHInfo);
  TbSIBase->setObjectName(QStringLiteral("TbSIBase"));
  PgCtrJHInfo->addTab(TbSIBase, QStringLiteral("Базовая информация"));
  BtnLoad = new QPushButton(QStringLiteral("Загрузить"), this);
  BtnLoad->setObjectName(QStringLiteral("BtnLoad"));
  BtnJHIExit = new QPushButton(QStringLiteral("Отмена"), this);
  BtnJHIExit->setObjectName(QStringLiteral("BtnJHIExit"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnLoad);
  buttons->addStretch(1);
  buttons->addWidget(BtnJHIExit);
  layout->addWidget(EdJName);
  layout->addWidget(PgCtrJHInfo, 1);
  layout->addLayout(buttons);
}

int TFrmJHInfo::ShowJournalInfo(const JournalRecord* record, int hold, const QString* title) {
  // Checked before any widget changes, so a refused record leaves the earlier title and name in
  // place.
  if (record == nullptr || record->loaded == 0) return 0;
  setWindowTitle(title == nullptr ? QStringLiteral("Информация о журнале") : *title);
  EdJName->setText(record->name);
  // A non-zero hold leaves the visibility as it was, yet the result is still 1.
  if (hold == 0) {
    BtnJHIExit->setText(QStringLiteral("Отмена"));
    show();
  }
  return 1;
}

}  // namespace ctlaccess
