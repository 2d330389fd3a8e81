#include "foundation/regular_file.h"
#include "foundation/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TextFile, DecodesLineEndsAndByteOrderMarks) {
  struct Case {
    QByteArray data;
    QStringList lines;
    TTextEncoding found;
  };
  const Case cases[] = {
      {"", {}, TTextEncoding::Ansi},
      {"\r\n", {""}, TTextEncoding::Ansi},
      {"a\r\nb", {"a", "b"}, TTextEncoding::Ansi},
      {"a\nb\n", {"a", "b"}, TTextEncoding::Ansi},
      {"a\rb\r\n\r\n", {"a", "b", ""}, TTextEncoding::Ansi},
      {"\n\r", {"", ""}, TTextEncoding::Ansi},
      {"\x80\xE4", {QString::fromUtf8("€ä")}, TTextEncoding::Ansi},
      {"\xEF\xBB\xBF\xC3\xA4\r\n", {QString::fromUtf8("ä")}, TTextEncoding::Utf8Bom},
      {QByteArray("\xFF\xFE"
                  "a\0\r\0\n\0\xAC\x20",
                  10),
       {"a", QString::fromUtf8("€")},
       TTextEncoding::Utf16LE},
      {QByteArray("\xFE\xFF\0a\0\r\0b", 8), {"a", "b"}, TTextEncoding::Utf16BE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.data.toHex().toStdString());
    TTextEncoding found = TTextEncoding::Utf8;
    EXPECT_EQ(TXT_DecodeLines(c.data, &found), c.lines);
    EXPECT_EQ(found, c.found);
  }
}

TEST(TextFile, FallbackAppliesOnlyWithoutMark) {
  TTextEncoding found = TTextEncoding::Ansi;
  EXPECT_EQ(TXT_DecodeLines("\xC3\xA4", &found, TTextEncoding::Utf8), QStringList{QString::fromUtf8("ä")});
  EXPECT_EQ(found, TTextEncoding::Utf8);
  // A fallback that has a mark must not eat bytes of text that has none.
  EXPECT_EQ(TXT_DecodeLines("abcd", &found, TTextEncoding::Utf8Bom), QStringList{"abcd"});
  EXPECT_EQ(TXT_DecodeLines(QByteArray("\xFF\xFE"
                                       "a\0",
                                       4),
                            &found, TTextEncoding::Utf8),
            QStringList{"a"});
  EXPECT_EQ(found, TTextEncoding::Utf16LE);
}

TEST(TextFile, EncodesWithMarkAndCrLfAfterEveryLine) {
  const QStringList lines{"a", ""};
  EXPECT_EQ(TXT_EncodeLines(lines, TTextEncoding::Ansi), QByteArray("a\r\n\r\n"));
  EXPECT_EQ(TXT_EncodeLines(lines, TTextEncoding::Utf8Bom), QByteArray("\xEF\xBB\xBF"
                                                                       "a\r\n\r\n"));
  EXPECT_EQ(TXT_EncodeLines({"a"}, TTextEncoding::Utf16LE), QByteArray("\xFF\xFE"
                                                                       "a\0\r\0\n\0",
                                                                       8));
  EXPECT_EQ(TXT_EncodeLines({"a"}, TTextEncoding::Utf16BE), QByteArray("\xFE\xFF\0a\0\r\0\n", 8));

  const QStringList text{QString::fromUtf8("Grüße €"), "", "x"};
  for (TTextEncoding enc :
       {TTextEncoding::Ansi, TTextEncoding::Utf8Bom, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
    TTextEncoding found = TTextEncoding::Utf8;
    EXPECT_EQ(TXT_DecodeLines(TXT_EncodeLines(text, enc), &found), text);
    EXPECT_EQ(found, enc);
  }
}

TEST(TextFile, WritesAndReadsFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("lines.txt"));
  const QStringList lines{QString::fromUtf8("ä"), "b"};
  ASSERT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Utf16BE));
  ASSERT_TRUE(TXT_WriteFile(path, lines, TTextEncoding::Utf8Bom));

  QStringList read{"stale"};
  TTextEncoding found = TTextEncoding::Ansi;
  ASSERT_TRUE(TXT_ReadFile(path, read, &found));
  EXPECT_EQ(read, lines);
  EXPECT_EQ(found, TTextEncoding::Utf8Bom);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lines.txt"});

  EXPECT_FALSE(TXT_ReadFile(dir.filePath(QStringLiteral("missing.txt")), read));
  EXPECT_TRUE(read.isEmpty());
  EXPECT_FALSE(TXT_WriteFile(dir.filePath(QStringLiteral("no/such/folder.txt")), lines, TTextEncoding::Ansi));
}

// A file is read whole however its size compares with the limit: one at the
// limit reads, one past it is refused with both figures, and a file that
// shows no size (as /proc files do) is read to its end.
TEST(TextFile, RegularFilesReadWholeUpToTheLimit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("data.bin"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  const QByteArray content(100000, 'k');
  file.write(content);
  file.close();
  QString error;
  EXPECT_EQ(FIL_ReadRegularFile(path, content.size(), error), content);
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(FIL_ReadRegularFile(path, content.size() - 1, error).isEmpty());
  EXPECT_TRUE(error.contains(QStringLiteral("100000 bytes"))) << qPrintable(error);
  EXPECT_TRUE(error.contains(QStringLiteral("99999"))) << qPrintable(error);

  const QByteArray status = FIL_ReadRegularFile(QStringLiteral("/proc/self/status"), 1 << 20, error);
  EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
  EXPECT_TRUE(status.contains("\nPid:")) << status.constData();
}

} // namespace
