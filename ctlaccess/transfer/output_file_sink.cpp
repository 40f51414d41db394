/*
 * Passes a transfer's steps on to the output file and turns each of its problems into a Local
 * failure that carries both text and problem.
 */
#include "ctlaccess/transfer/output_file_sink.h"

namespace ctlaccess {

Failure LocalFailure(const platform::Problem& problem) {
  Failure failure(FailureClass::Local);
  failure.text = problem.text;
  failure.file = problem;
  return failure;
}

Outcome<Done> OutputFileSink::begin() {
  if (const auto opened = file_.open(); !opened) return LocalFailure(opened.failure());
  return Done{};
}

Outcome<Done> OutputFileSink::write(std::span<const uint8_t> bytes) {
  if (const auto written = file_.write(bytes.data(), bytes.size()); !written) return LocalFailure(written.failure());
  return Done{};
}

Outcome<QString> OutputFileSink::keep() {
  // The target's name is returned only once the commit has succeeded; until then nothing counts as
  // kept.
  if (const auto committed = file_.commit(); !committed) return LocalFailure(committed.failure());
  return file_.target();
}

}  // namespace ctlaccess
