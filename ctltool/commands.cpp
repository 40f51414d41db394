#include "ctltool/commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <unistd.h>

#include "ctlaccess/core/program_state.h"
#include "ctlaccess/journal/journal_download.h"
#include "ctlaccess/journal/journal_loading.h"
#include "ctlaccess/services/clock.h"
#include "ctlaccess/services/controller_info.h"
#include "ctlaccess/services/flash_readout.h"
#include "ctlaccess/services/power.h"
#include "ctlaccess/services/record_search.h"
#include "ctltool/console_host.h"
#include "linktest/core/link_test_rules.h"
#include "linktest/core/variable_read.h"
#include "platform/program_location.h"

namespace ctltool {
namespace {

using ctlaccess::DateTimeField;

// The clock tab's fields and texts, kept for printing.
class ConsoleDateTimeView final : public ctlaccess::DateTimeTabView {
 public:
  QString fieldText(DateTimeField field) const override {
    const auto found = fields_.find(field);
    return found == fields_.end() ? QString() : found->second;
  }
  void setFieldText(DateTimeField field, const QString& text) override { fields_[field] = text; }
  void setControllerClockText(const QString& text) override { clockText = text; }
  void setFoundRecordText(const QString&) override {}
  void setSearchText(const QString& text) override { searchText = text; }
  void setSearchInfoText(const QString&) override {}

  void setFields(const QDateTime& moment) {
    const QDate date = moment.date();
    const QTime time = moment.time();
    setFieldText(DateTimeField::Year, QString::number(date.year()));
    setFieldText(DateTimeField::Month, QString::number(date.month()));
    setFieldText(DateTimeField::Day, QString::number(date.day()));
    setFieldText(DateTimeField::Hour, QString::number(time.hour()));
    setFieldText(DateTimeField::Minute, QString::number(time.minute()));
    setFieldText(DateTimeField::Second, QString::number(time.second()));
    setFieldText(DateTimeField::Millisecond, QString::number(time.msec()));
  }

  QString clockText;
  QString searchText;

 private:
  std::map<DateTimeField, QString> fields_;
};

// The information tab's texts, kept for printing.
class ConsoleInfoView final : public ctlaccess::ControllerInfoView {
 public:
  void setReadEnabled(bool) override {}
  void ShowLamp(ctlaccess::Lamp shown) override { lamp = shown; }
  void clearInfo() override { lines.clear(); }
  void addInfoLine(const QString& line) override { lines.push_back(line); }
  void setHandlerVersion(const QString& text) override { handlerVersion = text; }
  void setControllerVersion(const QString& text) override { controllerVersion = text; }

  ctlaccess::Lamp lamp = ctlaccess::Lamp::Grey;
  QString handlerVersion;
  QString controllerVersion;
  QStringList lines;
};

// Where a transfer writes before the file is whole: beside the target, so
// that the rename is atomic.
QString partPathFor(const QString& target) {
  return QStringLiteral("%1.%2.part").arg(QFileInfo(target).absoluteFilePath()).arg(::getpid());
}

// The file a transfer writes: renamed to the target once whole, removed on
// every other way out.
class StagedOutput {
 public:
  explicit StagedOutput(const QString& target)
      : target_(QFileInfo(target).absoluteFilePath()), part_(partPathFor(target)) {}
  ~StagedOutput() { QFile::remove(part_); }
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  const QString& target() const { return target_; }
  const QString& part() const { return part_; }
  // Puts the written file in the target's place.
  bool commit() const {
    return QFileInfo::exists(part_) &&
           std::rename(QFile::encodeName(part_).constData(), QFile::encodeName(target_).constData()) == 0;
  }

 private:
  QString target_;
  QString part_;
};

class Session {
 public:
  Session(const ToolOptions& options, QTextStream& out)
      : options_(options),
        out_(out),
        boxes_(options),
        dialogs_(partPathFor(options.outputPath)),
        state_(ctlaccess::ProgramHost{platform::currentProgram(), &boxes_, &pending_, &dialogs_}) {
    pending_.stopsBusyOf(&state_.link.Busy);
  }

  int run() {
    if (!options_.device.isEmpty()) {
      qputenv(QStringLiteral("ZRVCLNK_COM%1").arg(options_.port + 1).toLatin1().constData(),
              QFile::encodeName(options_.device));
    }
    if (!state_.Start()) return ExitLinkNotOpened;
    RecordRequestFailures(state_.library.functions);
    applyLinkOptions();
    const int32_t opened = state_.panel.OpenLink(state_.link.Port);
    if (opened < 0) {
      state_.transport.ShowLinkError(opened, QStringLiteral("COM%1").arg(state_.link.Port + 1));
      return ExitLinkNotOpened;
    }
    state_.link.IsOpen = 1;
    int code = runCommand();
    state_.Shutdown();
    if (pending_.interrupted()) {
      PrintProblem(QStringLiteral("ctltool: stopped"));
      code = ExitInterrupted;
    }
    return code;
  }

 private:
  void applyLinkOptions() {
    ctlaccess::LinkContext& link = state_.link;
    ctlaccess::LinkSettings& settings = state_.linkSettings;
    link.Port = options_.port;
    settings.SavedPort = options_.port;
    link.NetNumber = options_.netNumber;
    const auto item = std::ranges::find(ctlaccess::PortionSizes, options_.portionSize);
    settings.PortionSizeItem = static_cast<int>(item - ctlaccess::PortionSizes.begin());
    settings.PortionSize = options_.portionSize;
    settings.PhoneNumber = ctlaccess::TrimPhoneNumber(options_.phone);
  }

  int runCommand() {
    switch (options_.command) {
      case Command::Journal:
        return transfer([this] { ctlaccess::SBtnJurLinkClick(state_, options_.headOnly); });
      case Command::Flash:
        return transfer([this] { ctlaccess::SBtnGetClick(state_); });
      case Command::Clock:
        return clock();
      case Command::Find:
        return find();
      case Command::Info:
        return info();
      case Command::Power:
        return power();
      case Command::Vars:
        return vars();
      case Command::Help:
      case Command::Check:
        break;
    }
    return ExitBadUsage;
  }

  // The exit code of an operation that did not end as it should.
  int failure() const {
    if (pending_.interrupted()) return ExitInterrupted;
    if (boxes_.questionUnanswered()) return ExitQuestionUnanswered;
    if (LastRequestFailure() != 0) {
      return ExitCodeForLinkResult(LastRequestFailure(), state_.library.functions.chkErrType);
    }
    return ExitNoAnswer;
  }
  bool failed() const { return boxes_.errorShown() || boxes_.questionUnanswered() || LastRequestFailure() != 0; }

  template <typename Operation>
  int transfer(Operation operation) {
    const StagedOutput output(options_.outputPath);
    operation();
    if (!dialogs_.asked()) return failure();
    if (!output.commit()) {
      PrintProblem(QStringLiteral("ctltool: cannot write %1").arg(output.target()));
      return ExitFileNotWritten;
    }
    out_ << output.target() << u'\t' << QFileInfo(output.target()).size() << Qt::endl;
    return ExitDone;
  }

  int clock() {
    ConsoleDateTimeView view;
    if (options_.setClock) {
      if (options_.clockSetting) {
        view.setFields(*options_.clockSetting);
        ctlaccess::SetControllerClock(state_, view);
      } else {
        ctlaccess::BtnTimeClick(state_, view, QDateTime::currentDateTime());
      }
      return failed() ? failure() : ExitDone;
    }
    ctlaccess::BtnGDTTMClick(state_, view);
    if (failed() || view.clockText.isEmpty()) return failure();
    out_ << view.clockText << Qt::endl;
    return ExitDone;
  }

  int find() {
    ConsoleDateTimeView view;
    if (options_.findLast) {
      view.setFields(QDateTime::currentDateTime());
      ctlaccess::BtnMaxYearClick(view);
    } else {
      view.setFields(options_.findAt);
    }
    ctlaccess::BtnFindClick(state_, view);
    if (failed()) return failure();
    out_ << view.searchText << Qt::endl;
    return ExitDone;
  }

  int info() {
    ConsoleInfoView view;
    ctlaccess::BtnI1Click(state_, view);
    if (view.lamp != ctlaccess::Lamp::Green) return failure();
    out_ << view.handlerVersion << Qt::endl << view.controllerVersion << Qt::endl;
    for (const QString& line : view.lines) out_ << line << Qt::endl;
    return ExitDone;
  }

  // The variable read of linktest: one attempt, the answer's length checked.
  int vars() {
    linktest::AnswerBuffer answer{};
    const linktest::VariableAnswer read =
        linktest::RequestVariables(state_.library.functions.request, state_.link.Port, state_.link.NetNumber,
                                   options_.firstVariable, static_cast<uint16_t>(options_.variableCount * kVariableBytes), answer);
    if (read.code != 0) {
      if (read.code < 0) {
        state_.transport.ShowLinkError(read.code, QStringLiteral("COM%1").arg(state_.link.Port + 1));
        return ExitCodeForLinkResult(read.code, state_.library.functions.chkErrType);
      }
      PrintProblem(linktest::TestMessageText(state_.link.Port, read.code, state_.library.functions.err2str));
      return ExitNoAnswer;
    }
    for (uint32_t index = 0; index < options_.variableCount; ++index) {
      uint32_t value = 0;
      for (uint32_t byte = 0; byte < kVariableBytes; ++byte) {
        value |= uint32_t{read.data[index * kVariableBytes + byte]} << (8 * byte);
      }
      // Rows count from 1, as linktest's grid shows them.
      const linktest::VariableRowTexts texts =
          linktest::FormatVariableRow(index + 1, options_.firstVariable + index, value);
      out_ << QStringList(texts.begin(), texts.end()).join(u'\t') << Qt::endl;
    }
    return ExitDone;
  }

  int power() {
    QString shown;
    ctlaccess::BtnUClick(state_, [&shown](const QString& text) { shown = text; });
    if (failed() || shown.isEmpty()) return failure();
    out_ << shown << Qt::endl;
    return ExitDone;
  }

  const ToolOptions& options_;
  QTextStream& out_;
  ConsoleBoxes boxes_;
  ConsolePendingMessages pending_;
  StagedOutputDialogs dialogs_;
  ctlaccess::ProgramState state_;
};

int checkJournal(const ToolOptions& options, QTextStream& out) {
  ConsoleBoxes boxes(options);
  const QString program = platform::currentProgram().fileName;
  if (ctlaccess::CheckJournalFile(options.journalPath, boxes, program) != 0) return ExitFileNotWritten;
  out << options.journalPath << Qt::endl;
  return ExitDone;
}

}  // namespace

int RunTool(const ToolOptions& options, QTextStream& out) {
  if (options.command == Command::Help) {
    out << UsageText();
    return ExitDone;
  }
  if (options.command == Command::Check) return checkJournal(options, out);
  if (!options.outputPath.isEmpty() && QFileInfo::exists(options.outputPath) && !options.force) {
    PrintProblem(QStringLiteral("ctltool: %1 exists; --force replaces it").arg(options.outputPath));
    return ExitFileNotWritten;
  }
  Session session(options, out);
  return session.run();
}

}  // namespace ctltool
