/*
 * Lays out elapsed time, status text and bar in one row and advances the bar by single steps; the
 * transfer drives the rest through the inline setters of TransferView.
 */
#include "ctlaccess/window/progress_panel.h"

#include <QHBoxLayout>
#include <algorithm>

#include "widgets/controls.h"

namespace ctlaccess {

ProgressPanel::ProgressPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("PnlLGetJur"));
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  StTLJurTm = widgets::sunkenText(this, "StTLJurTm", QString(), QStringLiteral(" 00:00:00 "));
  widgets::named(StTLJurTm, "StTLJurTm", QStringLiteral("Время получения журнала"));
  StTLJurTm->setToolTip(QString());  // the hint is not shown
  StTLJurTm->setAlignment(Qt::AlignCenter);
  StTLJurTm->setMinimumWidth(80);
  StTLJurInfo = widgets::sunkenText(this, "StTLJurInfo", QStringLiteral("Ход чтения с контроллера"));
  ProgressBJurLnk = widgets::named(new QProgressBar(this), "ProgressBJurLnk");
  ProgressBJurLnk->setRange(0, 1000);
  // A new QProgressBar stands below its minimum, at -1; starting from 0 makes the first stepBar()
  // land on 1.
  ProgressBJurLnk->setValue(0);
  ProgressBJurLnk->setAccessibleDescription(QStringLiteral("Ход чтения с контроллера"));
  layout->addWidget(StTLJurTm);
  layout->addWidget(StTLJurInfo, 1);
  layout->addWidget(ProgressBJurLnk, 1);
}

void ProgressPanel::stepBar() {
  // A step at 1000 of 1000 sets 1000 again, so surplus steps leave the bar full.
  ProgressBJurLnk->setValue(std::min(ProgressBJurLnk->value() + 1, ProgressBJurLnk->maximum()));
}

}  // namespace ctlaccess
