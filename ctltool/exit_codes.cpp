/*
 * Settles the number ctltool's process ends with and the table that explains those numbers.
 * ExitCodeOf maps the class of a failure to a fixed code, and hands a stop on to StoppedExitCode,
 * which asks platform::StopSignals for the request received. The table and IsStopCode take the
 * codes of the stops from the same place, so the three agree.
 */
#include "ctltool/exit_codes.h"

#include "ctltool/tool_text.h"
#include "platform/stop_signals.h"

namespace ctltool {

QList<ExitCodeMeaning> ExitCodeMeanings() {
  using platform::StopRequest;
  using platform::StopSignals;
  // ExitInterrupted has no row of its own: its 130 stands in the last row, where three codes share
  // one text, "130 143 129". That is why codes is a string and not a number.
  return {
      {QString::number(ExitDone), Text::tr("done")},
      {QString::number(ExitBadUsage), Text::tr("bad usage (nothing sent on the line)")},
      {QString::number(ExitLinkNotOpened), Text::tr("link could not be opened")},
      {QString::number(ExitNoAnswer),
       Text::tr("no answer, damaged answers, the line lost in the middle, or a short answer")},
      {QString::number(ExitRefused), Text::tr("controller refused")},
      {QString::number(ExitFileNotWritten),
       Text::tr("file not written, a journal header the journal library refuses (info, check), or (export) data "
                "cut short")},
      {QString::number(ExitQuestionUnanswered), Text::tr("odd size or other question left unanswered")},
      {QString::number(ExitNothingExported), Text::tr("(export) no record lies in the range of --from and --to")},
      {QString::number(ExitInternalFailure), Text::tr("an internal failure of ctltool; please report it")},
      {QStringLiteral("%1 %2 %3")
           .arg(StopSignals::exitCode(StopRequest::Interrupt))
           .arg(StopSignals::exitCode(StopRequest::Terminate))
           .arg(StopSignals::exitCode(StopRequest::HangUp)),
       Text::tr("stopped by Ctrl+C, by a kill (SIGTERM) or by a closed terminal (SIGHUP), what came whole kept as "
                "--resume keeps it")},
  };
}

int StoppedExitCode() {
  const platform::StopRequest request = platform::StopSignals::received();
  // A stop with no request on record counts as Ctrl+C, so the result is never ExitDone.
  return request == platform::StopRequest::None ? ExitInterrupted : platform::StopSignals::exitCode(request);
}

bool IsStopCode(int code) {
  using platform::StopRequest;
  // Each kind of stop is tried, not just the one received, so the answer depends on the code
  // alone.
  for (const StopRequest request : {StopRequest::Interrupt, StopRequest::Terminate, StopRequest::HangUp}) {
    if (code == platform::StopSignals::exitCode(request)) return true;
  }
  return false;
}

int ExitCodeOf(const ctlaccess::Failure& failure) {
  using ctlaccess::FailureClass;
  switch (failure.kind) {
    case FailureClass::LinkNotOpen: return ExitLinkNotOpened;
    case FailureClass::NoAnswer:
    case FailureClass::Damaged:
    case FailureClass::LineLost:
    case FailureClass::ShortAnswer:
    // Five classes end here with code 3; a script cannot tell a busy link from a silent one by the
    // code.
    case FailureClass::Busy: return ExitNoAnswer;
    case FailureClass::Refused: return ExitRefused;
    case FailureClass::Local: return ExitFileNotWritten;
    case FailureClass::Unanswered: return ExitQuestionUnanswered;
    case FailureClass::Stopped: return StoppedExitCode();
  }
  // Reached only by a value outside the classes above. The switch has no default, which lets a
  // compiler warn when a class is added without a code.
  return ExitInternalFailure;
}

}  // namespace ctltool
