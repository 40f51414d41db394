/*
 * Edits one port's link settings in a modal dialog and writes them to the settings file.
 * showSettings() reads the port's settings; the dialog builds its widgets, fills them from those
 * settings and, on OK, gathers them again into a copy of the original. That copy must pass the
 * address parser and the file must be written before the dialog is accepted; otherwise a warning
 * appears and the dialog stays open with the user's input.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "link/serial_device.h"
#include "platform/ini_file.h"
#include "zrvclnk/dialogs/host_windows.h"
#include "zrvclnk/dialogs/link_dialogs.h"
#include "zrvclnk/dialogs/serial_port_list.h"
#include "zrvclnk/dialogs/window_support.h"
#include "zrvclnk/link_error.h"
#include "zrvclnk/link_settings.h"

namespace zrvclnk::dialogs {
namespace {

// The rates offered besides "not set"; show() finds a saved rate by its value, not by its place
// here.
constexpr std::array<unsigned, 13> kBauds{300,   600,   1200,   2400,   4800,   9600,  19200,
                                          38400, 57600, 115200, 230400, 460800, 921600};

// Lives for one run of the dialog. The widget pointers own nothing: the layouts place each widget
// under dialog_, which deletes it.
class SettingsDialog {
 public:
  SettingsDialog(int port, const PortSettings& settings);
  int exec() { return dialog_.exec(); }

 private:
  void build();
  void show(const PortSettings& settings);
  // The settings as the widgets now stand, with nothing checked or written yet.
  PortSettings taken() const;
  void kindChanged();
  void save();

  int port_;
  // The settings as they were on opening. taken() starts from them, so whatever the dialog has no
  // field for is saved unchanged.
  PortSettings original_;
  HostModalDialog dialog_;
  QRadioButton* serial_ = nullptr;
  QRadioButton* tcp_ = nullptr;
  QComboBox* device_ = nullptr;
  QLineEdit* host_ = nullptr;
  QSpinBox* tcpPort_ = nullptr;
  QComboBox* baud_ = nullptr;
  QComboBox* dataBits_ = nullptr;
  QComboBox* parity_ = nullptr;
  QComboBox* stopBits_ = nullptr;
  // In milliseconds, as in the settings.
  QSpinBox* responseTimeout_ = nullptr;
  QLineEdit* modemInit_ = nullptr;
  // In whole seconds, while the settings hold milliseconds: show() divides by 1000 and taken()
  // multiplies.
  QSpinBox* connectTimeout_ = nullptr;
  QSpinBox* guardTime_ = nullptr;
};

SettingsDialog::SettingsDialog(int port, const PortSettings& settings) : port_(port), original_(settings) {
  // The widgets must exist before show() writes into them.
  build();
  show(settings);
}

void SettingsDialog::build() {
  dialog_.setObjectName(QStringLiteral("DlgLinkSettings"));
  dialog_.setWindowTitle(QStringLiteral("Настройка связи %1").arg(portName(port_)));
  dialog_.setMinimumWidth(460);
  auto* layout = new QVBoxLayout(&dialog_);

  auto* lineBox = named(new QGroupBox(QStringLiteral("Линия")), "GrBoxLine", QStringLiteral("Линия"),
                        QStringLiteral("Через что порт связан с контроллером"));
  auto* lineForm = new QFormLayout(lineBox);
  serial_ = named(new QRadioButton(QStringLiteral("Последовательный порт")), "RBtnSerial",
                  QStringLiteral("Последовательный порт"),
                  QStringLiteral("Контроллер или модем подключён к последовательному порту этого компьютера"));
  tcp_ = named(new QRadioButton(QStringLiteral("Сервер последовательного порта (TCP)")), "RBtnTcp",
               QStringLiteral("Сервер последовательного порта"),
               QStringLiteral("Линия контроллера подключена к серверу последовательного порта в сети"));
  lineForm->addRow(serial_);
  device_ = named(new QComboBox, "CBoxDevice", QStringLiteral("Устройство"),
                  QStringLiteral("Устройство последовательного порта: выберите из найденных или введите путь"));
  // Editable so that a device the system does not list at the moment can still be entered.
  device_->setEditable(true);
  for (const SerialPortEntry& port : availableSerialPorts()) {
    // The description is only for the eye: an entry may read "/dev/ttyUSB0  (USB Serial)" while
    // its data is "/dev/ttyUSB0", the part that is stored.
    const QString label =
        port.description.isEmpty() ? port.device : port.device + QStringLiteral("  (") + port.description + u')';
    device_->addItem(label, port.device);
  }
  lineForm->addRow(QStringLiteral("Устройство:"), device_);
  lineForm->addRow(tcp_);
  host_ = named(new QLineEdit, "EdTcpHost", QStringLiteral("Адрес сервера"),
                QStringLiteral("Имя или IP-адрес сервера последовательного порта"));
  tcpPort_ = named(new QSpinBox, "SpinTcpPort", QStringLiteral("TCP-порт сервера"),
                   QStringLiteral("Номер TCP-порта, на котором сервер отдаёт линию контроллера"));
  // A saved 0, meaning no port yet, lies outside this range, so show() replaces it first.
  tcpPort_->setRange(1, 65535);
  lineForm->addRow(QStringLiteral("Адрес сервера:"), host_);
  lineForm->addRow(QStringLiteral("TCP-порт:"), tcpPort_);
  layout->addWidget(lineBox);

  auto* framingBox = named(new QGroupBox(QStringLiteral("Параметры линии")), "GrBoxFraming",
                           QStringLiteral("Параметры линии"), QStringLiteral("Скорость и формат символа линии"));
  auto* framingForm = new QFormLayout(framingBox);
  baud_ = named(new QComboBox, "CBoxBaud", QStringLiteral("Скорость"),
                QStringLiteral("Скорость линии в бодах; для сервера порта можно не задавать"));
  // The data is unsigned like PortSettings::baud, so findData() can match a saved value. As the
  // first entry it is also what show() falls back to.
  baud_->addItem(QStringLiteral("не задана"), 0U);
  for (unsigned baud : kBauds) baud_->addItem(QString::number(baud), baud);
  dataBits_ = named(new QComboBox, "CBoxDataBits", QStringLiteral("Биты данных"),
                    QStringLiteral("Число бит данных в символе"));
  for (int bits = 5; bits <= 8; ++bits) dataBits_->addItem(QString::number(bits), bits);
  parity_ = named(new QComboBox, "CBoxParity", QStringLiteral("Чётность"), QStringLiteral("Контроль чётности символа"));
  // Kept as int, not as the enum, so that findData() in show() and toInt() in taken() work on the
  // same type.
  parity_->addItem(QStringLiteral("нет"), static_cast<int>(Parity::None));
  parity_->addItem(QStringLiteral("чёт"), static_cast<int>(Parity::Even));
  parity_->addItem(QStringLiteral("нечет"), static_cast<int>(Parity::Odd));
  stopBits_ = named(new QComboBox, "CBoxStopBits", QStringLiteral("Стоповые биты"),
                    QStringLiteral("Число стоповых бит в символе"));
  stopBits_->addItem(QStringLiteral("1"), 1);
  stopBits_->addItem(QStringLiteral("2"), 2);
  responseTimeout_ = named(new QSpinBox, "SpinResponseTimeout", QStringLiteral("Время ответа"),
                           QStringLiteral("Сколько ждать начала ответа контроллера после запроса, мс; "
                                          "время передачи кадров по линии добавляется само"));
  // A spin box pulls any value into its range: a saved 100 ms would show as 250 and be saved as
  // 250.
  responseTimeout_->setRange(250, 60000);
  responseTimeout_->setSuffix(QStringLiteral(" мс"));
  framingForm->addRow(QStringLiteral("Скорость:"), baud_);
  framingForm->addRow(QStringLiteral("Биты данных:"), dataBits_);
  framingForm->addRow(QStringLiteral("Чётность:"), parity_);
  framingForm->addRow(QStringLiteral("Стоповые биты:"), stopBits_);
  framingForm->addRow(QStringLiteral("Время ответа:"), responseTimeout_);
  layout->addWidget(framingBox);

  auto* modemBox = named(new QGroupBox(QStringLiteral("Модем")), "GrBoxModem", QStringLiteral("Модем"),
                         QStringLiteral("Используется, когда программа задала номер телефона"));
  auto* modemForm = new QFormLayout(modemBox);
  modemInit_ = named(new QLineEdit, "EdModemInit", QStringLiteral("Строка инициализации"),
                     QStringLiteral("Команда модему перед набором номера, начинается с AT"));
  // The whole text must match: AT in either case and up to 58 printable ASCII characters, 60 in
  // all. The validator limits typing only; setText() in show() puts in a saved string as it is.
  modemInit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[Aa][Tt][\\x20-\\x7e]{0,58}")), modemInit_));
  connectTimeout_ = named(new QSpinBox, "SpinConnectTimeout", QStringLiteral("Время соединения"),
                          QStringLiteral("Сколько ждать соединения после набора номера, с"));
  connectTimeout_->setRange(1, 300);
  connectTimeout_->setSuffix(QStringLiteral(" с"));
  guardTime_ = named(new QSpinBox, "SpinGuardTime", QStringLiteral("Защитная пауза"),
                     QStringLiteral("Тишина до и после +++ при отбое модема, мс"));
  guardTime_->setRange(100, 3000);
  guardTime_->setSuffix(QStringLiteral(" мс"));
  modemForm->addRow(QStringLiteral("Инициализация:"), modemInit_);
  modemForm->addRow(QStringLiteral("Время соединения:"), connectTimeout_);
  modemForm->addRow(QStringLiteral("Защитная пауза:"), guardTime_);
  layout->addWidget(modemBox);

  // Both values go in through one arg() call, so a "%1" inside the variable's value is not taken
  // for a place to fill.
  if (const auto override = linkOverride(port_)) {
    auto* note = described(new QLabel(QStringLiteral("Переменная окружения %1=%2 задаёт линию этого порта "
                                                     "вместо настроек ниже, пока она установлена.")
                                          .arg(QString::fromLatin1(overrideVariable(port_)), *override)),
                           "LblOverride", QStringLiteral("Линия порта задана переменной окружения"));
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  auto* file = described(new QLabel(QStringLiteral("Файл настроек: %1").arg(QDir::toNativeSeparators(settingsFilePath()))), "LblSettingsFile",
                        QStringLiteral("Где библиотека связи хранит настройки"));
  file->setWordWrap(true);
  layout->addWidget(file);

  auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "BtnBox",
                        QStringLiteral("Кнопки"), QStringLiteral("Сохранить настройки или отказаться"));
  named(buttons->button(QDialogButtonBox::Ok), "BtnOk", QStringLiteral("Сохранить"),
        QStringLiteral("Сохранить настройки порта; они действуют со следующего открытия"))
      ->setText(QStringLiteral("Сохранить"));
  named(buttons->button(QDialogButtonBox::Cancel), "BtnCancel", QStringLiteral("Отмена"),
        QStringLiteral("Закрыть без сохранения"))
      ->setText(QStringLiteral("Отмена"));
  layout->addWidget(buttons);

  // One button's signal is enough: the two share a parent and exclude each other, so each change
  // of kind toggles this one as well.
  QObject::connect(serial_, &QRadioButton::toggled, &dialog_, [this] { kindChanged(); });
  // Goes to save() and not straight to accept(), so that a failed check or write can keep the
  // dialog open.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog_, [this] { save(); });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog_, &QDialog::reject);
}

// Fills every field from `settings`. A value missing from a list gives -1 from findData(), which
// max() turns into the first entry.
void SettingsDialog::show(const PortSettings& settings) {
  (settings.kind == LinkKind::Tcp ? tcp_ : serial_)->setChecked(true);
  const int known = device_->findData(settings.device);
  if (known >= 0) {
    device_->setCurrentIndex(known);
  } else {
    // The saved device is not among those found, perhaps unplugged: its path goes in as text, so
    // saving does not lose it.
    device_->setEditText(settings.device);
  }
  host_->setText(settings.host);
  // With no port saved, 2000 is proposed.
  tcpPort_->setValue(settings.tcpPort == 0 ? 2000 : settings.tcpPort);
  baud_->setCurrentIndex(std::max(0, baud_->findData(settings.baud)));
  dataBits_->setCurrentIndex(std::max(0, dataBits_->findData(settings.dataBits)));
  parity_->setCurrentIndex(std::max(0, parity_->findData(static_cast<int>(settings.parity))));
  stopBits_->setCurrentIndex(std::max(0, stopBits_->findData(settings.stopBits)));
  responseTimeout_->setValue(static_cast<int>(settings.responseTimeout.count()));
  modemInit_->setText(settings.modemInit);
  // Whole seconds only: 45500 ms shows as 45 and is saved as 45000, and anything under a second
  // shows as 1, the least the field takes.
  connectTimeout_->setValue(static_cast<int>(settings.connectTimeout.count() / 1000));
  guardTime_->setValue(static_cast<int>(settings.modemGuardTime.count()));
  // Called outright because toggled() fires only on a change: for a TCP port serial_ was unchecked
  // from the start and sends nothing.
  kindChanged();
}

// Enables the fields of the chosen kind. The disabled ones keep their contents and taken() still
// reads them, so switching back and forth loses neither address.
void SettingsDialog::kindChanged() {
  const bool serial = serial_->isChecked();
  device_->setEnabled(serial);
  host_->setEnabled(!serial);
  tcpPort_->setEnabled(!serial);
}

PortSettings SettingsDialog::taken() const {
  PortSettings settings = original_;
  settings.kind = serial_->isChecked() ? LinkKind::Serial : LinkKind::Tcp;
  // A listed device carries its path as data; a typed one is the text itself.
  const int index = device_->findText(device_->currentText());
  settings.device = (index >= 0 ? device_->itemData(index).toString() : device_->currentText()).trimmed();
  settings.host = host_->text().trimmed();
  settings.tcpPort = static_cast<quint16>(tcpPort_->value());
  settings.baud = baud_->currentData().toUInt();
  settings.dataBits = dataBits_->currentData().toInt();
  settings.parity = static_cast<Parity>(parity_->currentData().toInt());
  settings.stopBits = stopBits_->currentData().toInt();
  settings.responseTimeout = Duration(responseTimeout_->value());
  // An unfinished command, such as a lone "A" or an empty field, leaves the saved string in place.
  if (modemInit_->hasAcceptableInput()) settings.modemInit = modemInit_->text();
  settings.connectTimeout = Duration(connectTimeout_->value() * 1000);
  settings.modemGuardTime = Duration(guardTime_->value());
  // An unset rate is allowed for a port server only; a serial port is given 9600.
  if (settings.kind == LinkKind::Serial && settings.baud == 0) settings.baud = 9600;
  return settings;
}

// Checks first, writes second, accepts last. Each failure returns before accept(), so a result of
// 0 from showSettings() means that the file was written.
void SettingsDialog::save() {
  const PortSettings settings = taken();
  // What is saved must read back the same: check it through the same parser.
  const auto address = parseLinkAddress(settings.linkAddress());
  if (!address) {
    QMessageBox::warning(&dialog_, dialog_.windowTitle(),
                         settings.kind == LinkKind::Serial
                             ? linklib::serialDeviceRequest()
                             : QStringLiteral("Укажите имя или адрес сервера последовательного порта."));
    return;
  }
  const QString path = settingsFilePath();
  // Loaded again here and not kept from the opening, so that changes made to the file while the
  // dialog stood open are not overwritten by an older copy.
  platform::IniFile ini = platform::IniFile::load(path);
  writePortSettings(ini, port_, settings);
  if (!ini.save(path).ok()) {
    QMessageBox::warning(&dialog_, dialog_.windowTitle(),
                         QStringLiteral("Не удалось записать файл настроек %1. Настройки не сохранены.")
                             .arg(QDir::toNativeSeparators(path)));
    return;
  }
  dialog_.accept();
}

}  // namespace

std::int32_t showSettings(int port) {
  // Checked before anything is read or shown, as the index picks the entries to read.
  if (!isPortIndex(port)) return toCode(LinkError::PortIndex);
  // Taken from the file, while choosePort() lists effectiveSettings(): the fields show what saving
  // will replace, and an environment override appears only as the note in the dialog.
  const PortSettings settings = readPortSettings(platform::IniFile::load(settingsFilePath()), port);
  SettingsDialog dialog(port, settings);
  // Closing the window or pressing Escape rejects the dialog, and so counts as cancelled.
  return dialog.exec() == QDialog::Accepted ? 0 : 1;
}

}  // namespace zrvclnk::dialogs
