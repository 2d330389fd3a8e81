#include "foundation/facts.h"
#include "foundation/log.h"
#include "foundation/protection_keys.h"
#include "foundation/settings.h"
#include "foundation/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool sameKey(const TSEAL_KEY &a, const TSEAL_KEY &b) {
  return a.k0 == b.k0 && a.k1 == b.k1 && a.k2 == b.k2 && a.k3 == b.k3 && a.delta == b.delta;
}

const QString BUILT_IN_KEY_TEXT = QStringLiteral("7A3C91E50D6B2F48C4E85A1396F1B72E3B9F5D27");
const QString OTHER_KEY_TEXT = QStringLiteral("00000001 00000002 0000000a 0000000B FFFFFFFF");
const TSEAL_KEY OTHER_KEY{1, 2, 10, 11, 0xFFFFFFFF};

TEST(ProtectionKeys, KeyTextIsFortyHexDigits) {
  const QString &builtIn = BUILT_IN_KEY_TEXT;
  TSEAL_KEY key;
  ASSERT_TRUE(SEAL_KeyFromText(builtIn, key));
  EXPECT_TRUE(sameKey(key, SEAL_DefaultKey()));
  ASSERT_TRUE(SEAL_KeyFromText(OTHER_KEY_TEXT, key));
  EXPECT_TRUE(sameKey(key, OTHER_KEY));

  const QString malformed[] = {
      "",
      builtIn.left(39),
      builtIn + "0",
      builtIn.left(39) + "G",
      "0x" + builtIn.mid(2),
      "$" + builtIn.mid(1),
      builtIn.left(39) + QChar(0x0661),
  };
  for (const QString &text : malformed) {
    SCOPED_TRACE(text.toStdString());
    TSEAL_KEY untouched = OTHER_KEY;
    EXPECT_FALSE(SEAL_KeyFromText(text, untouched));
    EXPECT_TRUE(sameKey(untouched, OTHER_KEY));
  }
}

class DatasetKeyTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    SYS_ResetForTests();
    const QString exe = root.filePath(QStringLiteral("bin/Tool"));
    QDir().mkpath(root.filePath(QStringLiteral("bin")));
    QFile file(exe);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    SYS_Startup(exe);
  }
  void TearDown() override { SYS_ResetForTests(); }

  QString logText() {
    QStringList lines;
    TXT_ReadFile(LOG_FileName(), lines);
    return lines.join('\n');
  }

  QTemporaryDir root;
};

TEST_F(DatasetKeyTest, BuiltInKeyIsTheDefaultAndNotStoredInTheClear) {
  EXPECT_TRUE(sameKey(SEAL_DatasetKey(), SEAL_DefaultKey()));
  EXPECT_EQ(INI_ReadRaw(SYS_Facts().AppSettings, QStringLiteral("Security"), QStringLiteral("SealKey")),
            QString());
}

TEST_F(DatasetKeyTest, SettingReplacesTheKeyAndIsNeverLogged) {
  ASSERT_TRUE(CFG_WriteValue(QStringLiteral("Security"), QStringLiteral("SealKey"), OTHER_KEY_TEXT));
  EXPECT_TRUE(sameKey(SEAL_DatasetKey(), OTHER_KEY));

  const QString malformed = OTHER_KEY_TEXT + QStringLiteral("0");
  ASSERT_TRUE(CFG_WriteValue(QStringLiteral("Security"), QStringLiteral("SealKey"), malformed));
  EXPECT_TRUE(sameKey(SEAL_DatasetKey(), SEAL_DefaultKey()));

  const QString log = logText();
  EXPECT_TRUE(log.contains(QStringLiteral("SealKey=<malformed"))) << log.toStdString();
  for (const QString &secret : {BUILT_IN_KEY_TEXT, malformed, OTHER_KEY_TEXT})
    EXPECT_FALSE(log.contains(secret, Qt::CaseInsensitive));
}

} // namespace
