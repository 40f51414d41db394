/*
 * Puts the clock and search services in front of the widgets through the DateTimeTabView
 * interface: they fetch field texts and set result texts without knowing any control. The tab has
 * to be built first and then attached to the program state before its buttons act.
 */
#pragma once
// The tab "Дата и Время": the controller clock and the journal record search.
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/services/clock.h"

namespace ctlaccess {

class ClockTab final : public QWidget, public DateTimeTabView {
  Q_OBJECT

 public:
  explicit ClockTab(QWidget* parent);
  void attach(ProgramState& state);

  // DateTimeTabView
  QString fieldText(DateTimeField field) const override;
  void setFieldText(DateTimeField field, const QString& text) override;
  void setControllerClockText(const QString& text) override { StTxtGDTTM->setText(text); }
  void setFoundRecordText(const QString& text) override { StTxtIDRec->setText(text); }
  void setSearchText(const QString& text) override { StTxtRFind->setText(text); }
  void setSearchInfoText(const QString& text) override { LblInfoData->setText(text); }

  // The current time is taken once and passed on, so all the fields describe the same instant,
  // even across a change of second or day.
  void fillDateTimeFields() { FillDateTimeFields(*this, QDateTime::currentDateTime()); }

 private:
  QLineEdit* edit(DateTimeField field) const;
  void Timer1Timer();

  // The controls belong to their Qt parents, which delete them; these pointers only give access
  // and are set in the constructor.
  QGroupBox* GrBoxGDTTM = nullptr;
  QPushButton* BtnGDTTM = nullptr;
  QLabel* StTxtGDTTM = nullptr;
  QGroupBox* GrBoxSDTTM = nullptr;
  QLineEdit* EdDDD = nullptr;
  QLineEdit* EdDMM = nullptr;
  QLineEdit* EdDYY = nullptr;
  QLineEdit* EdTHH = nullptr;
  QLineEdit* EdTMM = nullptr;
  QLineEdit* EdTSS = nullptr;
  QLineEdit* EdTMS = nullptr;
  QPushButton* BtnSDTTM = nullptr;
  QPushButton* BtnTime = nullptr;
  QPushButton* BtnSetField = nullptr;
  QPushButton* BtnFind = nullptr;
  QPushButton* BtnMaxYear = nullptr;
  QLabel* StTxtIDRec = nullptr;
  QLabel* StTxtRFind = nullptr;
  QLabel* LblInfoData = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace ctlaccess
