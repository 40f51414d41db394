#pragma once
// The tab "Выгрузка ПО": the software image readout.
#include <QGroupBox>
#include <QToolButton>
#include <QWidget>

#include "ctlaccess/core/program_state.h"

namespace ctlaccess {

class FlashTab final : public QWidget {
  Q_OBJECT

 public:
  explicit FlashTab(QWidget* parent);
  void attach(ProgramState& state);

 private:
  QGroupBox* GrBoxGet = nullptr;
  QToolButton* SBtnGet = nullptr;
};

}  // namespace ctlaccess
