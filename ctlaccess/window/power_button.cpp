// The button "Питание" of the tab "Информация": the supply readings.
#include "ctlaccess/services/power.h"
#include "ctlaccess/window/main_window.h"

namespace ctlaccess {

void TFrmMain::connectPowerButton() {
  connect(BtnU, &QPushButton::clicked, this,
          [this] { BtnUClick(*state_, [this](const QString& text) { StTxtU->setText(text); }); });
}

}  // namespace ctlaccess
