// Writes seed inputs for fuzz_round_plan and fuzz_resume_record: a plan with
// every kind of line and task, and the records a journal and an image read
// leave.
#include <cstdio>
#include <fstream>
#include <string>

namespace {

#ifdef CTL_SEEDS_OF_fuzz_round_plan
// The link of pump-house is quoted because it holds a comma; unquoted, 19200 would move into the
// net column. Tasks are parted by spaces, so they need no quotes.
constexpr const char* kPlan =
    "name,line,net,tasks\n"
    "boiler-1,COM2,33,journal clock\n"
    "pump-house,\"/dev/ttyUSB0,19200\",33,info power\n"
    "substation,tcp:192.0.2.10:4001,33,journal flash info\n"
    "village,phone:8 (495) 123-45-67@COM3,33,journal clock-set\n";
#else

// The adjacent literals join into one JSON object. Only this record has headerSha256, and its
// sizes are two.
constexpr const char* kJournalRecord =
    R"({"partialOf":"j.dat","read":"journal","net":33,"sizes":[172,72000],"bytes":4096,)"
    R"("sha256":"0000000000000000000000000000000000000000000000000000000000000000",)"
    R"("headerSha256":"1111111111111111111111111111111111111111111111111111111111111111","portion":"auto"})";

// Only this record has reportedSize. Its portion is a number in quotes where the journal's is
// "auto", so the seeds cover both forms.
constexpr const char* kFlashRecord =
    R"({"partialOf":"fw.bin","read":"flash","net":34,"sizes":[524288],"bytes":190464,)"
    R"("sha256":"2222222222222222222222222222222222222222222222222222222222222222",)"
    R"("reportedSize":524288,"portion":"256"})";
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  // The stream is a temporary, so each file is flushed and closed before the next write starts.
  auto write = [&](const char* name, const char* text) { std::ofstream(std::string(argv[1]) + "/" + name) << text; };
#ifdef CTL_SEEDS_OF_fuzz_round_plan
  write("plan.csv", kPlan);
#else
  write("journal.json", kJournalRecord);
  write("flash.json", kFlashRecord);
#endif
  return 0;
}
