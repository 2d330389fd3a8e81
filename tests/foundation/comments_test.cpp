#include "foundation/comments.h"

#include <gtest/gtest.h>

namespace {

TEST(Comments, StripsLineAndBlockComments) {
  struct Case {
    const char *name;
    QStringList lines;
    QStringList stripped;
  };
  const Case cases[] = {
      {"line comment", {"word // note"}, {"word"}},
      {"block on one line keeps inner blanks", {"word /* note */ word2"}, {"word  word2"}},
      {"two blocks", {"x /* a */ y /* b */ z"}, {"x  y  z"}},
      {"ends trimmed after a block", {"  lead /* c */"}, {"lead"}},
      {"lines that held only comments go", {"// only", "/* only */", "a"}, {"a"}},
      {"lines without comments stay as they are", {"", "  ", " a */ b "}, {"", "  ", " a */ b "}},
      {"block over lines", {"a", "b /* start", "inside", "", "end */  rest", "c"}, {"a", "b", "rest", "c"}},
      {"block closing line is left alone after its first close", {"/* open", "x */ y */ z"}, {"y */ z"}},
      {"block closing line with nothing after", {"a /*", "*/", "b"}, {"a", "b"}},
      {"line comment hides a block close", {"a /* b // c */ d", "e */ f"}, {"a", "f"}},
      {"block never closed", {"a /* open", "b", "c"}, {"a"}},
      {"open mark inside close mark is no block", {"a /*/ b", "c */ d"}, {"a", "d"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QStringList lines = c.lines;
    TXT_StripComments(lines);
    EXPECT_EQ(lines, c.stripped);
  }
}

} // namespace
