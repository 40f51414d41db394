/*
 * Takes one command line from its arguments to an exit code: ParseArguments turns it into options,
 * the command they name runs on them, and report prints the outcome. Values go to standard output,
 * while failures and problems go through PrintProblem. The translation is installed before
 * parsing, since a bad command line is already reported in translated text.
 */
#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "ctltool/command_table.h"
#include "ctltool/console_host.h"
#include "ctltool/exit_codes.h"
#include "ctltool/results.h"
#include "ctltool/tool_options.h"
#include "ctltool/tool_text.h"
#include "platform/stop_signals.h"
#include "platform/terminal_text.h"

namespace {

using namespace ctltool;

void printOut(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// The value on standard output, as text or JSON; its exit code.
int report(const CommandOutcome& outcome, const ToolOptions& options) {
  if (!outcome) {
    // A failure's text may hold several lines; each goes to PrintProblem on its own.
    for (const QString& line : outcome.failure().text.split(u'\n')) PrintProblem(line);
    return outcome.failure().exitCode;
  }
  const CommandValue& value = *outcome;
  if (const auto* text = std::get_if<PlainText>(&value)) {
    // Empty text prints nothing, not even a blank line.
    printOut(text->text.endsWith(u'\n') || text->text.isEmpty() ? text->text : text->text + u'\n');
  } else {
    for (const QString& line : options.json ? JsonLines(value, options.command) : TextLines(value)) {
      printOut((options.json ? line : platform::terminalText(line)) + u'\n');
    }
  }
  // Flushed before the problem is printed, so that the records come out ahead of the note about
  // them when both streams lead to the same terminal.
  std::fflush(stdout);
  if (const auto* exported = std::get_if<RecordsExported>(&value); exported != nullptr && !exported->problem.isEmpty()) {
    PrintProblem(exported->problem);
  }
  return ExitCodeOf(value);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  InstallTranslation(application);
  QStringList arguments = QCoreApplication::arguments();
  // The first argument is the program's own name.
  arguments.removeFirst();
  const auto parsed = ParseArguments(arguments);
  if (!parsed) {
    PrintProblem(Text::tr("ctltool: %1 (ctltool --help lists commands and options)").arg(parsed.failure().text));
    return ExitBadUsage;
  }
  // From here on Ctrl+C, SIGTERM and SIGHUP stop what runs as Stop does.
  const platform::StopSignals stopSignals;
  try {
    return report(CommandOf(parsed->command).run(*parsed), *parsed);
  } catch (const std::exception& error) {
    PrintProblem(Text::tr("ctltool: internal failure: %1").arg(QString::fromLocal8Bit(error.what())));
  } catch (...) {
    PrintProblem(Text::tr("ctltool: internal failure"));
  }
  return ExitInternalFailure;
}
