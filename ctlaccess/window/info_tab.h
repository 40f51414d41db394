/*
 * Presents controller information as a page that other code drives through the ControllerInfoView
 * interface: the read button, the lamp, the version texts and the memo are all set that way.
 * Building and wiring are separate steps, with attach handing over the ProgramState after
 * construction.
 */
#pragma once
// The tab "Информация": controller information and power readings.
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/services/controller_info.h"

namespace ctlaccess {

class InfoTab final : public QWidget, public ControllerInfoView {
  Q_OBJECT

 public:
  explicit InfoTab(QWidget* parent);
  void attach(ProgramState& state);

  // ControllerInfoView
  void setReadEnabled(bool enabled) override { BtnI1->setEnabled(enabled); }
  void ShowLamp(Lamp lamp) override;
  void clearInfo() override { MemoInfo->clear(); }
  // Each call adds a paragraph, so lines pile up until clearInfo empties the memo.
  void addInfoLine(const QString& line) override { MemoInfo->appendPlainText(line); }
  void setHandlerVersion(const QString& text) override { StTxtVerLink->setText(text); }
  void setControllerVersion(const QString& text) override { StTxtVersion->setText(text); }

 private:
  QGroupBox* GrBoxKIInfo = nullptr;
  QPushButton* BtnU = nullptr;
  QLabel* StTxtU = nullptr;
  QPushButton* BtnI1 = nullptr;
  QLabel* ImgLamp = nullptr;
  QLabel* StTxtVersion = nullptr;
  QLabel* StTxtVerLink = nullptr;
  QPlainTextEdit* MemoInfo = nullptr;
};

}  // namespace ctlaccess
