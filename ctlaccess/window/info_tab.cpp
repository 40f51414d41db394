/*
 * Builds the tab that shows the supply readings, the controller's versions and a text report, and
 * joins its two buttons to their services. Reading the information passes the whole tab to the
 * service, while the supply reading gets only a function that sets one text. Neither button acts
 * before attach() is called.
 */
#include "ctlaccess/window/info_tab.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "ctlaccess/services/power.h"
#include "ctlaccess/window/lamps.h"
#include "platform/fixed_pitch_font.h"
#include "widgets/controls.h"

namespace ctlaccess {

InfoTab::InfoTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PgInfo"));
  auto* layout = new QVBoxLayout(this);
  GrBoxKIInfo = widgets::named(new QGroupBox(this), "GrBoxKIInfo");
  auto* group = new QGridLayout(GrBoxKIInfo);
  BtnU = widgets::pushButton(GrBoxKIInfo, "BtnU", QStringLiteral("Питание"));
  StTxtU = widgets::sunkenText(GrBoxKIInfo, "StTxtU", QStringLiteral("Напряжение и частота питания, температура"));
  StTxtU->setAlignment(Qt::AlignCenter);
  ImgLamp = widgets::named(new QLabel(GrBoxKIInfo), "ImgLamp");
  // The fixed size keeps the grid from shifting when the lamp's picture appears or changes.
  ImgLamp->setFixedSize(32, 32);
  ImgLamp->setAccessibleName(QStringLiteral("Ход и итог чтения сведений"));
  ImgLamp->setAccessibleDescription(QStringLiteral("Лампа не горит"));
  BtnI1 = widgets::pushButton(GrBoxKIInfo, "BtnI1", QStringLiteral("Читать"));
  BtnI1->setAccessibleDescription(QStringLiteral("Читать сведения о контроллере"));
  StTxtVersion = widgets::sunkenText(GrBoxKIInfo, "StTxtVersion", QString());
  widgets::named(StTxtVersion, "StTxtVersion", QStringLiteral("Версия контроллера"));
  StTxtVersion->setAlignment(Qt::AlignCenter);
  StTxtVerLink = widgets::sunkenText(GrBoxKIInfo, "StTxtVerLink", QString());
  widgets::named(StTxtVerLink, "StTxtVerLink", QStringLiteral("Версия обработчика запромов по связи."));
  StTxtVerLink->setAlignment(Qt::AlignCenter);
  MemoInfo = widgets::named(new QPlainTextEdit(GrBoxKIInfo), "MemoInfo");
  MemoInfo->setReadOnly(true);
  // Without wrapping and with a fixed-pitch font, text lined up in columns stays lined up; long
  // lines scroll sideways.
  MemoInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoInfo->setFont(platform::FixedPitchFont());
  MemoInfo->setAccessibleDescription(QStringLiteral("Сведения о контроллере и его журнале"));
  group->addWidget(BtnU, 0, 0);
  group->addWidget(StTxtU, 0, 1, 1, 3);
  group->addWidget(ImgLamp, 1, 0);
  group->addWidget(BtnI1, 1, 1);
  group->addWidget(StTxtVersion, 1, 2);
  group->addWidget(StTxtVerLink, 1, 3);
  group->addWidget(MemoInfo, 2, 0, 1, 4);
  // The two version texts share any extra width equally, while the buttons and the lamp keep their
  // own.
  group->setColumnStretch(2, 1);
  group->setColumnStretch(3, 1);
  layout->addWidget(GrBoxKIInfo);
}

void InfoTab::attach(ProgramState& state) {
  connect(BtnI1, &QPushButton::clicked, this, [this, &state] { BtnI1Click(state, *this); });
  // The inner function captures the tab, so it must not be called after the tab is gone.
  connect(BtnU, &QPushButton::clicked, this,
          [this, &state] { BtnUClick(state, [this](const QString& text) { StTxtU->setText(text); }); });
}

// The qualified name is needed: inside the class the plain name finds this one-argument member and
// hides the free function.
void InfoTab::ShowLamp(Lamp lamp) { ctlaccess::ShowLamp(ImgLamp, lamp); }

}  // namespace ctlaccess
