/*
 * Shows one table row for each port and returns the chosen row as the port index. The table is
 * filled once, before the dialog runs, so presence and open state are those of that moment. The OK
 * button follows the selection, and any way out other than accepting gives back the caller's port
 * unchanged.
 */
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "zrvclnk/dialogs/host_windows.h"
#include "zrvclnk/dialogs/link_dialogs.h"
#include "zrvclnk/dialogs/window_support.h"
#include "zrvclnk/link_ports.h"
#include "zrvclnk/link_settings.h"

namespace zrvclnk::dialogs {
namespace {

QString presence(const PortSettings& settings) {
  // A network line is only named as such: nothing is connected to find out whether the server
  // answers.
  if (settings.kind == LinkKind::Tcp) return QStringLiteral("сеть");
  // exists() follows symbolic links, so a link whose target is gone counts as absent.
  return QFileInfo::exists(settings.device) ? QStringLiteral("есть") : QStringLiteral("нет");
}

}  // namespace

std::int32_t choosePort(int port) {
  HostModalDialog dialog;
  dialog.setObjectName(QStringLiteral("DlgPortChoice"));
  dialog.setWindowTitle(QStringLiteral("Выбор порта"));
  auto* layout = new QVBoxLayout(&dialog);

  auto* table = named(new QTableWidget(kPortCount, 4), "TblPorts", QStringLiteral("Порты"),
                      QStringLiteral("Порты COM1..COM16, устройство каждого и есть ли оно сейчас в системе"));
  table->setHorizontalHeaderLabels(
      {QStringLiteral("Порт"), QStringLiteral("Линия"), QStringLiteral("Устройство"), QStringLiteral("Состояние")});
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->hide();
  const LinkPorts& ports = LinkPorts::instance();
  for (int row = 0; row < kPortCount; ++row) {
    const PortSettings settings = effectiveSettings(row);
    table->setItem(row, 0, new QTableWidgetItem(portName(row)));
    table->setItem(row, 1, new QTableWidgetItem(settings.linkAddress()));
    table->setItem(row, 2, new QTableWidgetItem(presence(settings)));
    table->setItem(row, 3, new QTableWidgetItem(ports.isOpen(row) ? QStringLiteral("открыт") : QString()));
  }
  // Widths are measured from the cells, so this comes after they are filled.
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  // An index out of range selects no row, and OK then stays disabled until the user picks one.
  if (isPortIndex(port)) table->selectRow(port);
  layout->addWidget(table);

  auto* hint = described(new QLabel(QStringLiteral("Выбор порта не открывает его.")), "LblHint",
                        QStringLiteral("Порт открывается кнопкой программы"));
  layout->addWidget(hint);
  auto* buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "BtnBox",
                        QStringLiteral("Кнопки"), QStringLiteral("Выбрать порт или оставить прежний"));
  auto* ok = named(buttons->button(QDialogButtonBox::Ok), "BtnOk", QStringLiteral("Выбрать"),
                   QStringLiteral("Выбрать отмеченный порт"));
  ok->setText(QStringLiteral("Выбрать"));
  named(buttons->button(QDialogButtonBox::Cancel), "BtnCancel", QStringLiteral("Отмена"),
        QStringLiteral("Оставить прежний порт"))
      ->setText(QStringLiteral("Отмена"));
  // Set by hand for the initial row, as the selection signal is connected only further down.
  ok->setEnabled(isPortIndex(port));
  layout->addWidget(buttons);
  dialog.resize(560, 480);

  QObject::connect(table, &QTableWidget::itemSelectionChanged, &dialog,
                   [table, ok] { ok->setEnabled(!table->selectedItems().isEmpty()); });
  // The first click of the pair has already selected the row, so accepting is enough.
  QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  // On cancel `port` goes back as it came, even when it was out of range.
  if (dialog.exec() != QDialog::Accepted || table->selectedItems().isEmpty()) return port;
  // Row and port index are the same number: rows are filled from 0 up and the table is never
  // sorted.
  return table->currentRow();
}

}  // namespace zrvclnk::dialogs
