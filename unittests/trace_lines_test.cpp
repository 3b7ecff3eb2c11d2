// Unit tests of ormix-trace's matcher of trace-line shapes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "trace_lines.h"

namespace {

using namespace ormix_trace;

// One line of text held against one shape; values stays empty for a line that must be refused.
struct line_case {
  const char *name;
  const line_shape *shape;
  std::string line;
  bool matches;
  // In the order they stand in the line, with (nil) as 0. Other numbers are not listed: callSite
  // has len=-7 and actionValue=0 in its text, but only start and landingPad here.
  std::vector<uint64_t> values; // of the addresses, when it matches
};

// Printed by name (gtest would print the bytes, padding included).
void PrintTo(const line_case &c, std::ostream *os) { *os << c.name; }

class TraceLineShape : public testing::TestWithParam<line_case> {};

TEST_P(TraceLineShape, Matches) {
  const line_case &c = GetParam();
  shape_match match;
  // A wrong verdict ends the test here, so the fields are read only after a match.
  ASSERT_EQ(matchShape(c.line, *c.shape, match), c.matches);
  if (!c.matches)
    return;
  // Must stop the test on a difference, because the loop indexes c.values by match.count.
  ASSERT_EQ(match.count, c.values.size());
  for (size_t i = 0; i < match.count; ++i) {
    EXPECT_EQ(match.fields[i].value, c.values[i]) << "address " << i;
    // at and length have to cut exactly the address out of the line, its 0x prefix or the
    // parentheses of (nil) included.
    const std::string text = c.line.substr(match.fields[i].at, match.fields[i].length);
    // The flag is checked apart from the value, as 0 alone would not tell (nil) from an address
    // written in digits.
    EXPECT_EQ(match.fields[i].nil, text == "(nil)");
    EXPECT_TRUE(text == "(nil)" || text.compare(0, 2, "0x") == 0) << text;
  }
}

// Sixteen digits are the most that fit 64 bits: k16 is the largest value, ~0, and k17 is one digit
// too long.
const std::string k16 = "0x" + std::string(16, 'f'), k17 = "0x" + std::string(17, '1');

// Many refused lines differ from an accepted one in a single detail, which pins down one rule
// each: a trailing space shows that the whole line has to match, and "cleanup search" that the
// action words have a fixed order. The shapes also differ among themselves: len may be negative in
// callSite but encodingSize may not in typeEntry, and reportFrame refuses the (nil) that lsda
// accepts. The suffix function turns each name into part of the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceLineShape,
    testing::Values(
        line_case{"lsda", &shapes::lsda, "__ormix_personality: lsda=0x55bd4997d234", true, {0x55bd4997d234}},
        line_case{"lsdaNil", &shapes::lsda, "__ormix_personality: lsda=(nil)", true, {0}},
        line_case{"sixteenDigits", &shapes::lsda, "__ormix_personality: lsda=" + k16, true, {~0ull}},
        line_case{"seventeenDigitsIsNoAddress", &shapes::lsda, "__ormix_personality: lsda=" + k17, false, {}},
        line_case{"noDigits", &shapes::lsda, "__ormix_personality: lsda=0x", false, {}},
        line_case{"upperCaseIsNotPercentP", &shapes::lsda, "__ormix_personality: lsda=0xABC", false, {}},
        line_case{"trailingText", &shapes::lsda, "__ormix_personality: lsda=0x10 ", false, {}},
        line_case{"cutShort", &shapes::pc, "__ormix_personality: => pc=0x10 (0x8+", false, {}},
        line_case{"pc", &shapes::pc, "__ormix_personality: => pc=0x10 (0x8+0x8)", true, {0x10, 0x8, 0x8}},
        line_case{"entryAllWords", &shapes::entry,
                  "__ormix_personality: ===> entry (actions = search cleanup handler force-unwind; "
                  "class=4f524d584f524d58; object=0x1, context=(nil))",
                  true, {0x1, 0}},
        line_case{"entryNoWord", &shapes::entry,
                  "__ormix_personality: ===> entry (actions =; class=0; object=0x1, context=0x2)", true, {1, 2}},
        line_case{"entryWordsOutOfOrder", &shapes::entry,
                  "__ormix_personality: ===> entry (actions = cleanup search; class=0; object=0x1, context=0x2)",
                  false, {}},
        line_case{"callSite", &shapes::callSite,
                  "__ormix_personality: call site (start=+0x6, len=-7, landingPad=+(nil), actionValue=0)", true,
                  {0x6, 0}},
        line_case{"callSiteNumberTooLong", &shapes::callSite,
                  "__ormix_personality: call site (start=+0x6, len=" + std::string(21, '9') +
                      ", landingPad=+0x1, actionValue=0)",
                  false, {}},
        line_case{"typeEntry", &shapes::typeEntry,
                  "__ormix_personality: encodingSize=4 typeInfoPtrPtr=0x20 typeInfoPtr=0x30", true, {0x20, 0x30}},
        line_case{"typeEntrySignedSize", &shapes::typeEntry,
                  "__ormix_personality: encodingSize=-4 typeInfoPtrPtr=0x20 typeInfoPtr=0x30", false, {}},
        line_case{"uncaught", &shapes::uncaught, "__ormix_uncaught_exception: ===> uncaught (pc=(nil)+(nil))", true,
                  {0, 0}},
        line_case{"reportFrame", &shapes::reportFrame, "at 0x1234+0x10", true, {0x1234}},
        line_case{"reportFrameNil", &shapes::reportFrame, "at (nil)+0x10", false, {}},
        line_case{"reportFrameLongOffset", &shapes::reportFrame, "at 0x1+" + k17, false, {}}),
    [](const testing::TestParamInfo<line_case> &info) { return std::string(info.param.name); });

// A line of a megabyte is refused within the shape's length.
TEST(TraceLineShapeLong, MegabyteLineIsNoTraceLine) {
  // The start is that of a valid lsda line, so the refusal has to come from the digits, 1048576 of
  // them where sixteen are the limit.
  const std::string line = "__ormix_personality: lsda=0x" + std::string(1 << 20, '7');
  shape_match match;
  EXPECT_FALSE(matchShape(line, shapes::lsda, match));
}

} // namespace
