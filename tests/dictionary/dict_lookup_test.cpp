// Loading one dictionary and looking texts up in it, in every display mode.
#include "dict_files.h"
#include "dictionary/dictionary.h"
#include "foundation/strings.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

class DictLookup : public testing::Test {
protected:
  void SetUp() override { DICT_ResetForTests(); }
  void TearDown() override { DICT_ResetForTests(); }

  // Loads entries with a callback that records what the menu would get.
  void load(const QStringList &entries) {
    const QString file = folder.write(QStringLiteral("Dict_Test.txt"), dictText("Test", "TST", entries));
    ASSERT_EQ(DICT_Enumerate(
                  folder.path(), false,
                  [this](uint32_t id, const QString &text) { calls.emplace_back(id, text); }, false),
              1);
    ASSERT_TRUE(DICT_Select(0));
    EXPECT_EQ(STR_GetField(DICT_CurrentInfo(), DICT_FieldSource), file);
  }

  TDICT_DISPLAY &display = DICT_Display();
  TDictFolder folder;
  std::vector<std::pair<uint32_t, QString>> calls;
};

const QStringList layoutEntries{
    "00000100 File",
    "---------second line of File", // no ID: text from the 10th character on
    "// a comment line",
    "00030015 Information // trailing comment",
    "         more",
    "0003001G Gee",   // not hex: continues 0x30015 with "Gee"
    "00030015 again", // the same ID right after: one more line of it
    "00000000 never",
    "         never either",
    "00030016 Confirm   ",
    "/* a block",
    "00030017 commented out",
    "*/ 00030018 Error",
    "12345678", // 8 characters: skipped
    "00000106 Quit",
    "00000300 Help",
    "00000106 later repetition, not right after: never found",
};

TEST_F(DictLookup, EntriesContinuationsAndComments) {
  load(QStringList{"just text before the first entry"} + layoutEntries);
  const std::pair<uint32_t, QString> cases[] = {
      {0x100, "File\rsecond line of File"},
      {0x30015, "Information\rmore\rGee\ragain"},
      {0x30016, "Confirm"},
      {0x30017, "default"},
      {0x30018, "Error"},
      {0x106, "Quit"},
      {0x0, "default"},
  };
  for (const auto &[id, text] : cases)
    EXPECT_EQ(DICT_Text(id, "default"), text) << std::hex << id;

  QStringList lines;
  DICT_Text(0x30015, "default", &lines);
  EXPECT_EQ(lines, (QStringList{"Information", "more", "Gee", "again"}));
  EXPECT_EQ(DICT_Lines().mid(2, 4),
            (QStringList{"00030015 Information", "         more", "         Gee", "         again"}));

  // Continuations reach the callback with ID 0, so menus ignore them.
  const std::vector<std::pair<uint32_t, QString>> firstCalls(calls.begin(), calls.begin() + 4);
  EXPECT_EQ(firstCalls,
            (std::vector<std::pair<uint32_t, QString>>{
                {0x100, "File"}, {0, "second line of File"}, {0x30015, "Information"}, {0, "more"}}));
}

TEST_F(DictLookup, DisplayModesPrefixAndTag) {
  load({"00030015 Information"});
  struct TCase {
    bool text, id, tag;
    const char *found, *missing, *callback;
  };
  const TCase cases[] = {
      {true, false, false, "Information", "default", "Information"},
      {true, true, false, "[00030015]Information", "[00000999]default", "[00030015]Information"},
      {false, true, false, "[00030015]", "[00000999]", "[00030015]"},
      {true, false, true, "*Information", "default", "*Information"},
      {true, true, true, "*[00030015]Information", "[00000999]default", "*[00030015]Information"},
      {false, false, false, "", "", "Information"},
  };
  for (const TCase &c : cases) {
    display = {c.text, c.id, c.tag};
    calls.clear();
    DICT_Reload();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].second, c.callback) << c.found;
    EXPECT_EQ(DICT_Text(0x30015, "default"), c.found);
    EXPECT_EQ(DICT_Text(0x999, "default"), c.missing);
  }
  display = {true, true, true};
  QStringList lines;
  DICT_Text(0x999, "default", &lines);
  EXPECT_EQ(lines, QStringList{"[00000999]default"});
}

TEST_F(DictLookup, NothingLoadedGivesDefaults) {
  EXPECT_EQ(DICT_Text(0x30015, "Informationen"), "Informationen");
  EXPECT_EQ(DICT_CurrentInfo(), "-?-");
  EXPECT_EQ(DICT_Current(), -1);

  load({"00030015 Information"});
  EXPECT_FALSE(DICT_Select(1));
  EXPECT_EQ(DICT_Current(), 0) << "an index outside the list changes nothing";

  // The file goes away: loading fails, nothing stays loaded.
  ASSERT_TRUE(QFile::remove(STR_GetField(DICT_CurrentInfo(), DICT_FieldSource)));
  EXPECT_FALSE(DICT_Select(0));
  EXPECT_EQ(DICT_Current(), -1);
  EXPECT_TRUE(DICT_Lines().isEmpty());
  EXPECT_EQ(DICT_Text(0x30015, "Informationen"), "Informationen");
}

} // namespace
