// The tab "Информация": controller information and power readings.
#include <QGridLayout>
#include <QVBoxLayout>

#include "ctlaccess/services/controller_info.h"
#include "ctlaccess/window/lamps.h"
#include "ctlaccess/window/main_window.h"
#include "platform/fixed_pitch_font.h"
#include "widgets/controls.h"

namespace ctlaccess {
namespace {

// The controls of the tab that the information button writes to.
class InfoTabView final : public ControllerInfoView {
 public:
  explicit InfoTabView(TFrmMain& window) : w_(window) {}
  void setReadEnabled(bool enabled) override { w_.BtnI1->setEnabled(enabled); }
  void ShowLamp(Lamp lamp) override { ctlaccess::ShowLamp(w_.ImgLamp, lamp); }
  void clearInfo() override { w_.MemoInfo->clear(); }
  void addInfoLine(const QString& line) override { w_.MemoInfo->appendPlainText(line); }
  void setHandlerVersion(const QString& text) override { w_.StTxtVerLink->setText(text); }
  void setControllerVersion(const QString& text) override { w_.StTxtVersion->setText(text); }

 private:
  TFrmMain& w_;
};

}  // namespace

void TFrmMain::buildInfoTab() {
  PgInfo = widgets::named(new QWidget(PgCtrl), "PgInfo");
  auto* layout = new QVBoxLayout(PgInfo);
  GrBoxKIInfo = widgets::named(new QGroupBox(PgInfo), "GrBoxKIInfo");
  auto* group = new QGridLayout(GrBoxKIInfo);
  BtnU = widgets::pushButton(GrBoxKIInfo, "BtnU", QStringLiteral("Питание"));
  StTxtU = widgets::sunkenText(GrBoxKIInfo, "StTxtU", QStringLiteral("Напряжение и частота питания, температура"));
  StTxtU->setAlignment(Qt::AlignCenter);
  ImgLamp = widgets::named(new QLabel(GrBoxKIInfo), "ImgLamp");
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
  group->setColumnStretch(2, 1);
  group->setColumnStretch(3, 1);
  layout->addWidget(GrBoxKIInfo);
  PgCtrl->addTab(PgInfo, QStringLiteral("Информация"));
}

void TFrmMain::connectInfoTab() {
  connect(BtnI1, &QPushButton::clicked, this, [this] { BtnI1Click(); });
}

void TFrmMain::BtnI1Click() {
  InfoTabView view(*this);
  ctlaccess::BtnI1Click(*state_, view);
}

}  // namespace ctlaccess
