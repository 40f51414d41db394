/*
 * Builds a tab with a single start button for reading the controller's FLASH system area into a
 * file. The constructor only lays out the controls; attach() connects the click to the readout
 * service, which needs nothing from the tab itself.
 */
#include "ctlaccess/window/flash_tab.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ctlaccess/services/flash_readout.h"
#include "widgets/controls.h"

namespace ctlaccess {

FlashTab::FlashTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSGet"));
  auto* layout = new QVBoxLayout(this);
  GrBoxGet = widgets::named(new QGroupBox(this), "GrBoxGet");
  auto* group = new QHBoxLayout(GrBoxGet);
  SBtnGet = widgets::named(new QToolButton(GrBoxGet), "SBtnGet");
  SBtnGet->setText(QStringLiteral("Старт"));
  SBtnGet->setIcon(widgets::glyphIcon(widgets::Glyph::ReadFlash));
  SBtnGet->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  SBtnGet->setAccessibleDescription(QStringLiteral("Прочитать системную область FLASH контроллера в файл"));
  group->addWidget(SBtnGet);
  group->addStretch(1);
  layout->addWidget(GrBoxGet);
  layout->addStretch(1);
}

void FlashTab::attach(ProgramState& state) {
  // Captures the state by reference, so it must outlive the button's connection; the tab as
  // context object drops the connection when it is destroyed.
  connect(SBtnGet, &QToolButton::clicked, this, [&state] { SBtnGetClick(state); });
}

}  // namespace ctlaccess
