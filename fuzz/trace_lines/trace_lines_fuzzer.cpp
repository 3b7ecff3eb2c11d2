// trace_lines_fuzzer.cpp - fuzzing ormix-trace's reading of trace lines.
//
// An input is a run of lines (split at '\n').  Each line goes
//   - through the matcher of trace_lines.h, shape by shape, and is checked
//     against a model: the same shape written as a std::regex (a line of at
//     most kModelLength bytes only: the regex engine recurses per byte), which
//     must agree on whether it matches and on where each address lies and
//     what it is;
//   - through the annotator as the tool runs it, both the stderr side and
//     the --report side, in the names mode and in the raw one.  No module
//     is known to it, so no address has a name: every line must come back
//     exactly as it went in, whatever its length or content.
// A disagreement aborts; so does a crash, a sanitizer report or a hang
// (libFuzzer's -timeout).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>

#include "annotate.h"
#include "trace_lines.h"

namespace {

using namespace ormix_trace;

constexpr size_t kModelLength = 512;

#define ADDR "(\\(nil\\)|0x[0-9a-f]{1,16})"
#define NUM "-?[0-9]{1,20}"

struct model {
  const line_shape *shape;
  std::regex pattern;
};

const model *models(size_t &count) {
  static const model all[] = {
      {&shapes::entry, std::regex("__ormix_personality: ===> entry \\(actions =(?: search)?(?: cleanup)?(?: handler)?"
                                  "(?: force-unwind)?; class=[0-9a-f]{1,16}; object=" ADDR ", context=" ADDR "\\)")},
      {&shapes::lsda, std::regex("__ormix_personality: lsda=" ADDR)},
      {&shapes::pc, std::regex("__ormix_personality: => pc=" ADDR " \\(" ADDR "\\+" ADDR "\\)")},
      {&shapes::classInfo, std::regex("__ormix_personality: classInfo=" ADDR)},
      {&shapes::callSite, std::regex("__ormix_personality: call site \\(start=\\+" ADDR ", len=" NUM
                                     ", landingPad=\\+" ADDR ", actionValue=" NUM "\\)")},
      {&shapes::actionEntry, std::regex("__ormix_personality: actionEntry=" ADDR)},
      {&shapes::typeEntry, std::regex("__ormix_personality: encodingSize=[0-9]{1,20} typeInfoPtrPtr=" ADDR
                                      " typeInfoPtr=" ADDR)},
      {&shapes::uncaught, std::regex("__ormix_uncaught_exception: ===> uncaught \\(pc=" ADDR "\\+" ADDR "\\)")},
      {&shapes::reportFrame, std::regex("at (0x[0-9a-f]{1,16})\\+0x[0-9a-f]{1,16}")},
  };
  count = sizeof all / sizeof all[0];
  return all;
}

[[noreturn]] void disagree(const char *what, std::string_view line) {
  std::fprintf(stderr, "trace-lines fuzzer: %s on a line of %zu bytes: %.*s\n", what, line.size(),
               static_cast<int>(line.size() < 300 ? line.size() : 300), line.data());
  std::abort();
}

void checkShapes(std::string_view line) {
  size_t count = 0;
  const model *all = models(count);
  for (size_t k = 0; k < count; ++k) {
    shape_match match;
    const bool matched = matchShape(line, *all[k].shape, match);
    if (line.size() > kModelLength) {
      if (matched && line.size() > 400)
        disagree("a shape matched a line longer than any shape allows", line);
      continue;
    }
    std::match_results<std::string_view::const_iterator> expected;
    const bool modelMatched = std::regex_match(line.begin(), line.end(), expected, all[k].pattern);
    if (matched != modelMatched)
      disagree(matched ? "the matcher took a line the model refuses" : "the matcher refused a line the model takes",
               line);
    if (!matched)
      continue;
    if (match.count != expected.size() - 1)
      disagree("the number of addresses differs", line);
    for (size_t i = 0; i < match.count; ++i) {
      const std::string text = expected[i + 1].str();
      const uint64_t value = text == "(nil)" ? 0 : std::strtoull(text.c_str(), nullptr, 16);
      if (match.fields[i].at != static_cast<size_t>(expected.position(i + 1)) ||
          match.fields[i].length != text.size() || match.fields[i].value != value ||
          match.fields[i].nil != (text == "(nil)"))
        disagree("an address differs", line);
    }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  trace_annotator names(false), raw(true);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos)
      end = input.size();
    const std::string_view line = input.substr(start, end - start);
    checkShapes(line);
    const std::string text(line);
    for (trace_annotator *a : {&names, &raw}) {
      if (a->line(text) != text)
        disagree("the annotator changed a line of stderr", line);
      a->takeWarnings();
      if (a->reportLine(text) != text)
        disagree("the annotator changed a line of stdout", line);
    }
    start = end + 1;
  }
  return 0;
}
