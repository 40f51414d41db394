// The tab "Выгрузка ПО": the software image readout.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ctlaccess/services/flash_readout.h"
#include "ctlaccess/window/main_window.h"
#include "widgets/controls.h"

namespace ctlaccess {

void TFrmMain::buildFlashTab() {
  TabSGet = widgets::named(new QWidget(PgCtrl), "TabSGet");
  auto* layout = new QVBoxLayout(TabSGet);
  GrBoxGet = widgets::named(new QGroupBox(TabSGet), "GrBoxGet");
  auto* group = new QHBoxLayout(GrBoxGet);
  SBtnGet = widgets::named(new QToolButton(GrBoxGet), "SBtnGet");
  SBtnGet->setText(QStringLiteral("Старт"));
  SBtnGet->setIcon(glyphIcon(widgets::Glyph::ReadFlash));
  SBtnGet->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SBtnGet->setAccessibleDescription(QStringLiteral("Прочитать системную область FLASH контроллера в файл"));
  group->addWidget(SBtnGet);
  group->addStretch(1);
  layout->addWidget(GrBoxGet);
  layout->addStretch(1);
  PgCtrl->addTab(TabSGet, QStringLiteral("Выгрузка ПО"));
}

void TFrmMain::connectFlashTab() {
  connect(SBtnGet, &QToolButton::clicked, this, [this] { SBtnGetClick(); });
}

void TFrmMain::SBtnGetClick() { ctlaccess::SBtnGetClick(*state_); }

}  // namespace ctlaccess
