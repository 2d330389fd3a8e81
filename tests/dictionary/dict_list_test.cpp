// Listing dictionaries from files and built-in resources, and choosing one
// by locale.
#include "dict_files.h"
#include "dictionary/dict_ids.h"
#include "dictionary/dictionary.h"
#include "foundation/strings.h"

#include <gtest/gtest.h>

namespace {

class DictList : public testing::Test {
protected:
  void SetUp() override { DICT_ResetForTests(); }
  void TearDown() override { DICT_ResetForTests(); }

  static QStringList fieldOfAll(int field) {
    QStringList values;
    for (const QString &line : DICT_List())
      values.append(STR_GetField(line, field));
    return values;
  }

  TDictFolder folder;
};

TEST_F(DictList, BuiltInDictionariesCarryEveryUsedTextWithValidChecksums) {
  ASSERT_EQ(DICT_Enumerate({}, true, {}, true), 2);
  EXPECT_EQ(fieldOfAll(DICT_FieldSource), (QStringList{"DICT_0000@", "DICT_0001@"}));
  EXPECT_EQ(fieldOfAll(DICT_FieldLanguage), (QStringList{"Deutsch", "English"}));
  EXPECT_EQ(STR_GetField(DICT_List()[0], DICT_FieldLocales),
            "DEA,DEU,DEC,DEL,DES,0X0407,0X0807,0X0C07,0X1007,0X1407");

  const uint32_t used[] = {
      DICT_FileMenu,     DICT_FileQuit,           DICT_LanguageMenu,        DICT_LanguageText,
      DICT_LanguageID,   DICT_LanguageStar,       DICT_LanguageAbout,       DICT_HelpMenu,
      DICT_HelpAbout,    DICT_HelpOpenLogFile,    DICT_HelpOpenTempFolder,  DICT_HelpZapTempFile,
      DICT_DatasetMenu,  DICT_DatasetExport,      DICT_DatasetImportSensor, DICT_DatasetImportSetup,
      DICT_ButtonOk,     DICT_ButtonCancel,       DICT_ButtonYes,           DICT_ButtonNo,
      DICT_ButtonAbort,  DICT_CaptionInformation, DICT_CaptionConfirmation, DICT_CaptionWarning,
      DICT_CaptionError, DICT_SelectFileTitle,    DICT_SelectFileLabel};
  for (int index : {0, 1}) {
    ASSERT_TRUE(DICT_Select(index));
    for (uint32_t id : used)
      EXPECT_NE(DICT_Text(id, "missing"), "missing") << index << ' ' << std::hex << id;
  }
  // Non-ASCII texts survive the UTF-16 resource.
  ASSERT_TRUE(DICT_Select(0));
  EXPECT_EQ(DICT_Text(DICT_LanguageAbout, {}), QString::fromUtf8("Über die Sprachdatei"));
  EXPECT_EQ(DICT_Text(DICT_DatasetImportSensor, {}), QString::fromUtf8("Sensor-Stützkurve importieren"));
  ASSERT_TRUE(DICT_Select(1));
  EXPECT_EQ(DICT_Text(DICT_LanguageAbout, {}), "About language");
}

TEST_F(DictList, FileReplacesBuiltInLanguageAndAddsNewOnes) {
  const QString english = folder.write("Dict_English.txt", dictText("English", "ENU", {"00000100 Fyle"}));
  const QString englisch = folder.write("sub/deeper/Dict_Englisch.txt", dictText("Englisch", "XYZ", {}));
  folder.write("Dict_Broken.txt", {"Dictionary", "[Broken]", "[BRK]", "[DICTIONARY]"}); // only 4 lines
  folder.write("Dict_NoLocales.txt", dictText("Empty", "AB", {}));
  folder.write("Other_French.txt", dictText("French", "FRA", {}));

  ASSERT_EQ(DICT_Enumerate(folder.path(), true, {}, false), 3);
  EXPECT_EQ(fieldOfAll(DICT_FieldSource), (QStringList{english, englisch, "DICT_0000@"}));
  EXPECT_EQ(fieldOfAll(DICT_FieldName), (QStringList{"ENGLISH", "ENGLISCH", "0000@"}));
  ASSERT_TRUE(DICT_Select(0));
  EXPECT_EQ(DICT_Text(DICT_FileMenu, {}), "Fyle");
}

TEST_F(DictList, BuiltInOverFileKeepsTheFileAndDuplicateFilesKeepTheFirst) {
  const QString first = folder.write("Dict_A.txt", dictText("Deutsch", "DEU", {}));
  folder.write("Dict_B.txt", dictText("Deutsch", "DEU", {}));
  folder.write("Dict_C.txt", dictText("deutsch", "DEU", {})); // case counts
  ASSERT_EQ(DICT_Enumerate(folder.path(), true, {}, false), 3);
  EXPECT_EQ(fieldOfAll(DICT_FieldLanguage), (QStringList{"Deutsch", "deutsch", "English"}));
  EXPECT_EQ(STR_GetField(DICT_List()[0], DICT_FieldSource), first);
}

TEST_F(DictList, ChecksumVerificationDropsEditedFiles) {
  QStringList edited = dictText("Edited", "EDT", {"00000100 File"});
  edited[4] = "00000100 Fyle";
  folder.write("Dict_Edited.txt", edited);
  folder.write("Dict_Kept.txt", dictText("Kept", "KPT", {"00000100 File"}));
  EXPECT_EQ(DICT_Enumerate(folder.path(), false, {}, false), 2);
  EXPECT_EQ(DICT_Enumerate(folder.path(), false, {}, true), 1);
  EXPECT_EQ(fieldOfAll(DICT_FieldLanguage), QStringList{"Kept"});
}

TEST_F(DictList, AtMostOneHundredDictionaries) {
  for (int n = 0; n < 105; ++n)
    folder.write(QStringLiteral("Dict_%1.txt").arg(n, 3, 10, QLatin1Char('0')),
                 dictText(QStringLiteral("Language %1").arg(n), "XYZ", {}));
  EXPECT_EQ(DICT_Enumerate(folder.path(), true, {}, false), DICT_MaxListed);
  EXPECT_EQ(STR_GetField(DICT_List().constLast(), DICT_FieldLanguage), "Language 99");
}

TEST_F(DictList, LocaleChoosesTheLastDictionaryListingIt) {
  folder.write("Dict_Swiss.txt", dictText("Schwiizerdütsch", " des , 0x0807 ", {}));
  ASSERT_EQ(DICT_Enumerate(folder.path(), true, {}, false), 3);
  struct TCase {
    const char *code;
    int index;
  };
  const TCase cases[] = {
      {"0x0C07", 1}, {"0X0C07", 1}, {"deu", 1},    {"0x0807", 1}, // the built-in German comes later
      {"DES", 1},    {"ENU", 2},    {"0x0409", 2}, {"0x0407x", -1}, {"0x0413", -1}, {"", -1},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(DICT_FindLocale(c.code), c.index) << c.code;

  DICT_Enumerate(folder.path(), false, {}, false);
  EXPECT_EQ(DICT_FindLocale("des"), 0) << "blanks in the locale list are ignored";
}

} // namespace

namespace {
TEST_F(DictList, SystemChoosesByLocaleThenCountryThenTheFirst) {
  EXPECT_EQ(DICT_ChooseForSystem(0x0407, "DEU"), -1) << "nothing listed";
  ASSERT_EQ(DICT_Enumerate({}, true, {}, false), 2);
  struct TCase {
    uint32_t locale;
    const char *country;
    int index;
  };
  const TCase cases[] = {
      {0x0C07, "ENU", 0}, // the locale number wins over the country
      {0x0413, "ENU", 1}, {0x0413, "enu", 1}, {0x0000, "DES", 0}, {0x0413, "NLD", 0}, {0x0409, "", 1},
  };
  for (const TCase &c : cases)
    EXPECT_EQ(DICT_ChooseForSystem(c.locale, c.country), c.index) << std::hex << c.locale << ' ' << c.country;
}
} // namespace
