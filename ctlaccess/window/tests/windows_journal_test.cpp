// ctlaccess on Windows (under Wine here) as a user meets it: its real window
// with the real message boxes and file dialog, the real zrvCLNK.dll beside the
// program in a folder with a Cyrillic name, the staging file in a temporary
// folder with one, and COM2 leading to a native controller emulator through a
// COM port of the prefix. scripts/test-windows.sh names that line
// (CTL_SERIAL_LINK) and the journal the emulator serves (CTL_JOURNAL_FILE).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "ctlaccess/window/tests/window_under_test.h"
#include "widgets/qt_message_box.h"

namespace {

void setVariable(const wchar_t* name, const QString& value) {
  ASSERT_EQ(::_wputenv_s(name, value.toStdWString().c_str()), 0);
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesUnder(const QString& folder) {
  QStringList files;
  QDirIterator found(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (found.hasNext()) files << found.next();
  return files;
}

// Answers the modal windows of the click that opens them, as a user does,
// in the order given: each answer takes the window it expects. A window
// nobody expected fails the test with its text and is closed, so that the
// click comes back.
class ModalAnswers : public QObject {
 public:
  using Answer = std::function<bool(QWidget*)>;  // false: not the window it expected

  explicit ModalAnswers(std::vector<Answer> answers) : answers_(std::move(answers)) {
    connect(&watch_, &QTimer::timeout, this, &ModalAnswers::answerShown);
    watch_.start(10);
  }

  bool allGiven() const { return next_ == answers_.size(); }

 private:
  void answerShown() {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || !window->isVisible() || window == answered_) return;
    answered_ = window;
    if (next_ < answers_.size() && answers_[next_](window)) {
      ++next_;
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(window);
    ADD_FAILURE() << "unexpected " << window->metaObject()->className() << ": "
                  << (box != nullptr ? box->text().toStdString() : window->windowTitle().toStdString());
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
  }

  std::vector<Answer> answers_;
  std::size_t next_ = 0;
  QPointer<QWidget> answered_;
  QTimer watch_;
};

class WindowsJournalDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("CTL_SERIAL_LINK")) GTEST_SKIP() << "no line: scripts/test-windows.sh gives one";
    ASSERT_TRUE(root_.isValid());
    programDir_ = root_.filePath(QStringLiteral("Программы ЗАРВЕН"));
    ASSERT_TRUE(QDir().mkpath(programDir_) && QDir().mkpath(staging()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZRVCLNK_LIBRARY_PATH), programDir_ + QStringLiteral("/zrvCLNK.dll")));
    setVariable(L"TMP", QDir::toNativeSeparators(staging()));
    setVariable(L"ZRVCLNK_COM2", qEnvironmentVariable("CTL_SERIAL_LINK"));
  }

  void TearDown() override {
    window_.reset();
    setVariable(L"ZRVCLNK_COM2", QString());
  }

  QString staging() const { return root_.filePath(QStringLiteral("Временные файлы")); }

  // The window as the program starts it.
  testsupport::WindowUnderTest& start() {
    window_.reset();
    const auto program = platform::ProgramLocation::fromPath(programDir_ + QStringLiteral("/ctlaccess.exe"));
    window_ = std::make_unique<testsupport::WindowUnderTest>(ctlaccess::MainWindowHost{program, &boxes_});
    EXPECT_TRUE(window_->started());
    window_->show();
    return *window_;
  }

  QTemporaryDir root_;
  QString programDir_;
  widgets::QtMessageBoxes boxes_;
  std::unique_ptr<testsupport::WindowUnderTest> window_;
};

TEST_F(WindowsJournalDownload, SavesTheControllersJournalByteForByteUnderACyrillicName) {
  const QByteArray journal = contents(qEnvironmentVariable("CTL_JOURNAL_FILE"));
  ASSERT_FALSE(journal.isEmpty());
  const QString target = root_.filePath(QStringLiteral("журнал котельной №2.dat"));

  auto& w = start();
  w.EdIDNet->setText(QStringLiteral("1"));  // the emulator's network number
  w.SBtnComOpenClose->click();
  ASSERT_EQ(w.state().link.IsOpen, 1);
  QString question;
  ModalAnswers answers({
      [&](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr) return false;
        question = box->text();
        box->button(QMessageBox::Yes)->click();
        return true;
      },
      [&](QWidget* window) {
        // Qt's own file dialog: a name typed in, then Save.
        auto* dialog = qobject_cast<QFileDialog*>(window);
        auto* name = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        auto* buttons = dialog != nullptr ? dialog->findChild<QDialogButtonBox*>() : nullptr;
        if (name == nullptr || buttons == nullptr || buttons->button(QDialogButtonBox::Save) == nullptr) return false;
        name->setText(QDir::toNativeSeparators(target));
        buttons->button(QDialogButtonBox::Save)->click();
        return true;
      },
  });
  w.SBtnJurLink->click();

  EXPECT_TRUE(answers.allGiven());
  EXPECT_EQ(question, QStringLiteral("Записать журнал в файл"));
  EXPECT_TRUE(contents(target) == journal) << "saved " << contents(target).size() << " of " << journal.size();
  EXPECT_EQ(filesUnder(staging()), QStringList()) << "no staging file is left";
  EXPECT_EQ(QDir::toNativeSeparators(w.CBoxJurFile->itemText(0)), QDir::toNativeSeparators(target));

  // The name survives the settings file, which keeps it in Windows-1251.
  w.close();
  EXPECT_EQ(QDir::toNativeSeparators(start().CBoxJurFile->itemText(0)), QDir::toNativeSeparators(target));
  window_.reset();
  EXPECT_TRUE(QDir(staging()).isEmpty()) << "the run's own temporary folder goes with the program";
}

}  // namespace
