/*
 * Builds the tab for the controller clock and the journal record search, and joins its buttons to
 * the services that do the work. The constructor creates the widgets and starts a timer that keeps
 * the PC's time on one button; the other buttons do nothing until attach() supplies the program
 * state. The services get the tab itself as their view, reading the date and time fields and
 * writing results through it. One lookup, edit(), maps a field to its line edit for both
 * directions.
 */
#include "ctlaccess/window/clock_tab.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ctlaccess/services/record_search.h"
#include "widgets/controls.h"

namespace ctlaccess {

ClockTab::ClockTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TabSDTTM"));
  auto* layout = new QVBoxLayout(this);

  GrBoxGDTTM = widgets::named(new QGroupBox(QStringLiteral("Дата и время контроллера"), this), "GrBoxGDTTM");
  auto* read = new QHBoxLayout(GrBoxGDTTM);
  BtnGDTTM = widgets::pushButton(GrBoxGDTTM, "BtnGDTTM", QStringLiteral("Читать"),
                    QStringLiteral("Одноразовое чтение системных даты и времени контроллера"));
  StTxtGDTTM = widgets::sunkenText(GrBoxGDTTM, "StTxtGDTTM", QStringLiteral("Дата и время, прочитанные с контроллера"));
  StTxtGDTTM->setAlignment(Qt::AlignCenter);
  widgets::paintOn3DLight(StTxtGDTTM);
  read->addWidget(BtnGDTTM);
  read->addWidget(StTxtGDTTM, 1);

  GrBoxSDTTM = widgets::named(new QGroupBox(QStringLiteral("Установка даты и времени, поиск записей"), this), "GrBoxSDTTM");
  auto* set = new QGridLayout(GrBoxSDTTM);
  struct Field {
    // A reference to the member pointer, so the loop below can store each new line edit in its
    // member through the table.
    QLineEdit*& edit;
    const char* name;
    const char* text;
    const char* label;
    QString hint;
  };
  // The order of the rows is the order of the columns. The year is third, in column 2, and the
  // button for the largest year is placed under it by that number, so moving a row means moving
  // the button too.
  const Field fields[] = {
      {EdDDD, "EdDDD", "19", "Число", QStringLiteral("День месяца")},
      {EdDMM, "EdDMM", "12", "Месяц", QStringLiteral("Месяц")},
      {EdDYY, "EdDYY", "2001", "Год", QStringLiteral("Год")},
      {EdTHH, "EdTHH", "00", "Часы", QStringLiteral("Часы")},
      {EdTMM, "EdTMM", "00", "Мин", QStringLiteral("Минуты")},
      {EdTSS, "EdTSS", "00", "Сек", QStringLiteral("Секунды")},
      {EdTMS, "EdTMS", "000", "мс", QStringLiteral("Миллисекунды, только для поиска записей")},
  };
  int column = 0;
  for (const Field& f : fields) {
    // The strings with Cyrillic text are decoded as UTF-8; names and starting values are plain
    // ASCII, for which Latin-1 is enough.
    auto* label = new QLabel(QString::fromUtf8(f.label), GrBoxSDTTM);
    f.edit = new QLineEdit(QString::fromLatin1(f.text), GrBoxSDTTM);
    f.edit->setObjectName(QString::fromLatin1(f.name));
    f.edit->setAccessibleDescription(f.hint);
    f.edit->setMaximumWidth(60);
    // Ties the caption to its edit, which also gives the edit a name for assistive tools.
    label->setBuddy(f.edit);
    set->addWidget(label, 0, column);
    set->addWidget(f.edit, 1, column);
    ++column;
  }
  EdTMS->setToolTip(QStringLiteral("Миллисекунды, только для поиска записей"));
  BtnMaxYear = widgets::pushButton(GrBoxSDTTM, "BtnMaxYear", QStringLiteral("Max"), QStringLiteral("Max. год для поиска ПОСЛЕДНЕЙ записи."));
  set->addWidget(BtnMaxYear, 2, 2);
  BtnSDTTM = widgets::pushButton(GrBoxSDTTM, "BtnSDTTM", QStringLiteral("Установить"), QStringLiteral("Установить датц и время контроллера"));
  BtnTime = widgets::pushButton(GrBoxSDTTM, "BtnTime", QStringLiteral("00:00:00"), QStringLiteral("Установить текущую дату и время"));
  BtnSetField = widgets::pushButton(GrBoxSDTTM, "BtnSetField", QStringLiteral("Заполнить поля"),
                       QStringLiteral("Заполнить поля текущими значениями даты и времени"));
  BtnFind = widgets::pushButton(GrBoxSDTTM, "BtnFind", QStringLiteral("Поиск записи"),
                   QStringLiteral("Поиск записи в журнале (по заполненным полям даты и времени)"));
  // `column` is 7 after the loop, so these three buttons take columns 7 to 9, each as tall as the
  // caption and edit rows together.
  set->addWidget(BtnSDTTM, 0, column, 2, 1);
  set->addWidget(BtnTime, 0, column + 1, 2, 1);
  set->addWidget(BtnSetField, 0, column + 2, 2, 1);
  set->addWidget(BtnFind, 3, 0, 1, 2);
  StTxtIDRec = widgets::sunkenText(GrBoxSDTTM, "StTxtIDRec", QStringLiteral("Номер найденной записи"));
  StTxtIDRec->setAlignment(Qt::AlignCenter);
  widgets::paintOn3DLight(StTxtIDRec);
  StTxtRFind = widgets::sunkenText(GrBoxSDTTM, "StTxtRFind", QStringLiteral("Ключ и результат поиска записи"));
  StTxtRFind->setAlignment(Qt::AlignCenter);
  widgets::paintOn3DLight(StTxtRFind);
  set->addWidget(StTxtIDRec, 3, 2, 1, 2);
  // Starts in column 4 and runs to the right edge: 7 + 3 - 4 = 6 columns, 4 to 9. The information
  // line below spans all ten.
  set->addWidget(StTxtRFind, 3, 4, 1, column + 3 - 4);
  LblInfoData = widgets::named(new QLabel(GrBoxSDTTM), "LblInfoData");
  LblInfoData->setAlignment(Qt::AlignCenter);
  LblInfoData->setAccessibleDescription(QStringLiteral("Сведения о поиске записи"));
  set->addWidget(LblInfoData, 4, 0, 1, column + 3);

  layout->addWidget(GrBoxGDTTM);
  layout->addWidget(GrBoxSDTTM);
  layout->addStretch(1);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Two ticks a second keep the shown time at most about half a second behind. Until the first
  // tick the button shows its initial zeros.
  Timer1->setInterval(500);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1->start();
}

// The handlers keep a reference to `state`, so it must outlive the tab. Call this once: a second
// call would connect each button again and run its action twice per click.
void ClockTab::attach(ProgramState& state) {
  connect(BtnGDTTM, &QPushButton::clicked, this, [this, &state] { BtnGDTTMClick(state, *this); });
  connect(BtnSDTTM, &QPushButton::clicked, this, [this, &state] { SetControllerClock(state, *this); });
  connect(BtnSetField, &QPushButton::clicked, this, [this] { fillDateTimeFields(); });
  // The time is taken at the moment of the click, not from the button's text, which may be a tick
  // old.
  connect(BtnTime, &QPushButton::clicked, this,
          [this, &state] { BtnTimeClick(state, *this, QDateTime::currentDateTime()); });
  connect(BtnFind, &QPushButton::clicked, this, [this, &state] { BtnFindClick(state, *this); });
  connect(BtnMaxYear, &QPushButton::clicked, this, [this] { BtnMaxYearClick(*this); });
}

QLineEdit* ClockTab::edit(DateTimeField field) const {
  switch (field) {
    case DateTimeField::Year: return EdDYY;
    case DateTimeField::Month: return EdDMM;
    case DateTimeField::Day: return EdDDD;
    case DateTimeField::Hour: return EdTHH;
    case DateTimeField::Minute: return EdTMM;
    case DateTimeField::Second: return EdTSS;
    // Leaves the switch for the return below, which thus serves as the fallback for a value
    // outside the enumeration too, and the result is never null once the constructor has run.
    case DateTimeField::Millisecond: break;
  }
  return EdTMS;
}

QString ClockTab::fieldText(DateTimeField field) const { return edit(field)->text(); }

void ClockTab::setFieldText(DateTimeField field, const QString& text) { edit(field)->setText(text); }

// This is the PC's local time; the controller's clock is shown only after it has been read.
void ClockTab::Timer1Timer() { BtnTime->setText(FormatTimeButton(QTime::currentTime())); }

}  // namespace ctlaccess
