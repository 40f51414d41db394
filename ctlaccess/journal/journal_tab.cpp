// The journal tab and the progress panel of the main window.
#include <QElapsedTimer>
#include <QFileInfo>

#include "ctlaccess/core/main_window.h"
#include "ctlaccess/journal/journal_loading.h"

namespace ctlaccess {
namespace {

// Passes each call of a transfer straight to the window's widgets. It keeps a reference to the
// window, so it must not outlive it. showBytes is left at its empty default, as the bar here moves
// by portions.
class ProgressPanel final : public TransferView {
 public:
  explicit ProgressPanel(TFrmMain& window) : window_(window) {}
  void setPanelVisible(bool visible) override { window_.PnlLGetJur->setVisible(visible); }
  void setInfoText(const QString& text) override { window_.StTLJurInfo->setText(text); }
  void setTimeText(const QString& text) override { window_.StTLJurTm->setText(text); }
  void setBarMaximum(int maximum) override { window_.ProgressBJurLnk->setMaximum(maximum); }
  void setBarPosition(int position) override { window_.ProgressBJurLnk->setValue(position); }
  void stepBar() override {
    QProgressBar& bar = *window_.ProgressBJurLnk;
    // QProgressBar ignores a value outside its range, so the step stops at the maximum: at 3 of 3
    // a further step stays at 3. Steps can outnumber the maximum, since each phase rounds up its
    // last portion separately.
    bar.setValue(std::min(bar.value() + 1, bar.maximum()));
  }

 private:
  TFrmMain& window_;
};

// Serves both questions with the two dialogs it is given, which it does not own and which must
// outlive it.
class QtFileDialogs final : public FileDialogs {
 public:
  QtFileDialogs(QFileDialog* save, QFileDialog* open) : save_(save), open_(open) {}
  std::optional<QString> askSaveFileName(const QString& title, const QString& initialPath) override {
    return run(*save_, title, initialPath);
  }
  std::optional<QString> askOpenFileName(const QString& title, const QString& initialPath) override {
    return run(*open_, title, initialPath);
  }

 private:
  static std::optional<QString> run(QFileDialog& dialog, const QString& title, const QString& initialPath) {
    dialog.setWindowTitle(title);
    // The dialog is reused from one question to the next, so an empty path leaves its folder and
    // selection as they are. Otherwise the path is split, because the folder and the suggested
    // name are set separately.
    if (!initialPath.isEmpty()) {
      const QFileInfo initial(initialPath);
      dialog.setDirectory(initial.absolutePath());
      dialog.selectFile(initial.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front();
  }

  QFileDialog* save_;
  QFileDialog* open_;
};

// Milliseconds since the first call, which itself starts the timer. The cast wraps after about
// 49.7 days, yet unsigned differences stay right across the wrap: from 4294967290 to 5 is 11.
uint32_t tickCount() {
  static QElapsedTimer sinceStart = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return static_cast<uint32_t>(sinceStart.elapsed());
}

}  // namespace

// The order matters: the transfer is given raw pointers to the panel and the dialogs, so both must
// exist before it is made and live as long as it uses them. Dialogs supplied by the host take
// precedence over the window's own.
void TFrmMain::connectJournalTab() {
  progressPanel_ = std::make_unique<ProgressPanel>(*this);
  ownDialogs_ = std::make_unique<QtFileDialogs>(SaveDialog, OpenDialog);
  transfer_ = std::make_unique<Transfer>(TransferHost{&transport_, &linkSettings_, &staging_, progressPanel_.get(),
                                                      host_.dialogs != nullptr ? host_.dialogs : ownDialogs_.get(),
                                                      &journalHistory_, [this] { RefreshLinkPanel(); }, tickCount});
  connect(SBtnJurLink, &QToolButton::clicked, this,
          [this] { SBtnJurLinkClick(*transfer_, ChcBoxJurHeadOnly->isChecked(), lastJournal_, history_); });
  connect(SBtnJurLoad, &QToolButton::clicked, this, [this] { SBtnJurLoadClick(); });
}

void TFrmMain::ShowJournalState() {
  // The qualifier is needed, because the plain name would find this member function instead.
  const JournalStateLook look = ctlaccess::ShowJournalState(lastJournal_, link_);
  StTLJurIFile->setText(look.fileText);
  StTLJurISize->setText(look.sizeText);
  for (QWidget* control : std::initializer_list<QWidget*>{SBtnJurLink, ChcBoxJurHeadOnly, SBtnJurLoad, CBoxJurFile}) {
    control->setEnabled(look.controlsEnabled);
  }
}

void TFrmMain::showJournalHistory() {
  // addItems appends, so without the clearing every refresh would list the old entries again.
  CBoxJurFile->clear();
  CBoxJurFile->addItems(journalHistory_);
  if (!journalHistory_.isEmpty()) CBoxJurFile->setCurrentIndex(0);
}

void TFrmMain::SBtnJurLoadClick() {
  const auto name = transfer_->AskOpenFileName(QStringLiteral("Открыть журнал"), kFileNameRoom);
  if (!name) return;
  // The load runs first whether or not the info view exists; the view is called only after a load
  // that succeeded.
  if (LoadJournalFile(*name, history_, *host_.boxes, names_.ProgramPath) == 0 && journalInfo_ != nullptr) {
    journalInfo_->ShowJournalInfo(nullptr, 0, nullptr);
  }
}

}  // namespace ctlaccess
