#include <QCoreApplication>
#include <QTextStream>
#include <exception>

#include "ctltool/commands.h"
#include "ctltool/console_host.h"
#include "ctltool/export_command.h"
#include "ctltool/tool_options.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  if (arguments.value(0) == u"export") return ctltool::RunExport(arguments.mid(1));
  const ctltool::ParsedArguments parsed = ctltool::ParseArguments(arguments);
  if (!parsed.options) {
    ctltool::PrintProblem(QStringLiteral("ctltool: %1 (ctltool --help lists commands and options)").arg(parsed.problem));
    return ctltool::ExitBadUsage;
  }
  try {
    QTextStream out(stdout);
    return ctltool::RunTool(*parsed.options, out);
  } catch (const std::exception& error) {
    ctltool::PrintProblem(QStringLiteral("ctltool: %1").arg(QString::fromLocal8Bit(error.what())));
  } catch (...) {
    ctltool::PrintProblem(QStringLiteral("ctltool: unexpected failure"));
  }
  return ctltool::ExitLinkNotOpened;
}
