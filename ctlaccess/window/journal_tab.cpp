/*
 * Builds the journal page and ties it to ProgramState in two steps: the constructor only makes
 * widgets, then attach stores the state and connects the buttons. Clicks go out to the download
 * and loading functions, while the texts and the history list come back when the owner calls the
 * two refresh methods, which reread the state each time. Both use the stored pointer directly, so
 * attach has to come first.
 */
#include "ctlaccess/window/journal_tab.h"

#include <QGridLayout>

#include "ctlaccess/journal/journal_download.h"
#include "ctlaccess/journal/journal_loading.h"
#include "widgets/controls.h"

namespace ctlaccess {

JournalTab::JournalTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSJur"));
  auto* layout = new QGridLayout(this);
  SBtnJurLoad = widgets::pictureButton(this, "SBtnJurLoad", widgets::Glyph::OpenJournal, QStringLiteral("Выбор журнала"));
  CBoxJurFile = widgets::named(new QComboBox(this), "CBoxJurFile", QStringLiteral("Предыдущие журналы"));
  CBoxJurFile->setEditable(true);
  // What the user types there is never read, and never becomes an entry.
  CBoxJurFile->setInsertPolicy(QComboBox::NoInsert);
  CBoxJurFile->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // Together with the policy above, this bases the width on about 40 characters plus an icon, so a
  // long entry does not widen the tab.
  CBoxJurFile->setMinimumContentsLength(40);
  layout->addWidget(SBtnJurLoad, 0, 0);
  layout->addWidget(CBoxJurFile, 0, 1);

  GrBoxJurLink = widgets::named(new QGroupBox(QStringLiteral("Получить журнал"), this), "GrBoxJurLink");
  auto* group = new QGridLayout(GrBoxJurLink);
  SBtnJurLink = widgets::pictureButton(GrBoxJurLink, "SBtnJurLink", widgets::Glyph::DownloadJournal,
                                       QStringLiteral("Получить журал с контроллера"));
  SBtnJurLink->setIconSize(QSize(32, 32));
  ChcBoxJurHeadOnly =
      widgets::named(new QCheckBox(QStringLiteral("Только заголовок"), GrBoxJurLink), "ChcBoxJurHeadOnly");
  ChcBoxJurHeadOnly->setAccessibleDescription(QStringLiteral("Читать с контроллера только заголовок журнала"));
  StTLJurIFile =
      widgets::sunkenText(GrBoxJurLink, "StTLJurIFile", QStringLiteral("Файл журнала, записанного последним"));
  StTLJurISize = widgets::sunkenText(GrBoxJurLink, "StTLJurISize",
                                     QStringLiteral("Размеры журнала, записанного последним"), QStringLiteral(" "));
  // The button spans rows 0 and 1 beside the two text lines; the check box takes row 2 below it.
  group->addWidget(SBtnJurLink, 0, 0, 2, 1);
  group->addWidget(ChcBoxJurHeadOnly, 2, 0);
  group->addWidget(StTLJurIFile, 0, 1);
  group->addWidget(StTLJurISize, 1, 1);
  group->setColumnStretch(1, 1);
  layout->addWidget(GrBoxJurLink, 1, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(2, 1);
}

void JournalTab::attach(ProgramState& state) {
  state_ = &state;
  // The check box is read at the moment of the click, so later changes do not affect a download
  // already started.
  connect(SBtnJurLink, &QToolButton::clicked, this,
          [this] { SBtnJurLinkClick(*state_, ChcBoxJurHeadOnly->isChecked()); });
  connect(SBtnJurLoad, &QToolButton::clicked, this, [this] { SBtnJurLoadClick(); });
}

void JournalTab::ShowJournalState() {
  const JournalStateLook look = journalStateLook(state_->lastJournal(), state_->link);
  StTLJurIFile->setText(look.fileText);
  StTLJurISize->setText(look.sizeText);
  // One flag governs all four controls, so downloading and loading become available or unavailable
  // together.
  for (QWidget* control : std::initializer_list<QWidget*>{SBtnJurLink, ChcBoxJurHeadOnly, SBtnJurLoad, CBoxJurFile}) {
    control->setEnabled(look.controlsEnabled);
  }
}

void JournalTab::showJournalHistory() {
  // The list is rebuilt from scratch, so repeated calls do not duplicate entries.
  CBoxJurFile->clear();
  CBoxJurFile->addItems(state_->journalHistoryEntries);
  if (!state_->journalHistoryEntries.isEmpty()) CBoxJurFile->setCurrentIndex(0);
}

// The load stands first in the condition, so it runs even when no header window has been set.
void JournalTab::SBtnJurLoadClick() {
  // The header window is asked without a record on purpose: loading only
  // checks a journal, and the window stays hidden until it has one to show.
  if (LoadChosenJournalFile(*state_) == 0 && journalInfo_ != nullptr) journalInfo_->ShowJournalInfo(nullptr, 0, nullptr);
}

}  // namespace ctlaccess
