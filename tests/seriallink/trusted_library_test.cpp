// What may be loaded into the tool as the adapter maker's driver library.
#include "seriallink/trusted_library_linux.h"

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {
// A system library through the merged-/usr link: the link resolves into
// folders only root can change, so the library loads.
constexpr char systemLibrary[] = "/lib/x86_64-linux-gnu/libm.so.6";

TEST(TrustedLibrary, LoadsARootOwnedLibraryThroughLinksWithinRootFolders) {
  QString why;
  void *library = SYS_LoadTrustedLibrary(QString::fromLatin1(systemLibrary), why);
  ASSERT_NE(library, nullptr) << why.toStdString();
  EXPECT_NE(dlsym(library, "cos"), nullptr);
  dlclose(library);
}

// A copy in a folder that others can write (the shared temporary folder is
// on its path), and a link there that leads to it, are both refused.
TEST(TrustedLibrary, RefusesFilesAndLinksInFoldersOthersCanChange) {
  QTemporaryDir dir(QStringLiteral("/tmp/korvanite-trust-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  const QString copy = dir.filePath(QStringLiteral("libftd2xx.so"));
  ASSERT_TRUE(QFile::copy(QString::fromLatin1(systemLibrary), copy));
  const QString link = dir.filePath(QStringLiteral("link.so"));
  ASSERT_TRUE(QFile::link(copy, link));
  for (const QString &path : {copy, link}) {
    SCOPED_TRACE(path.toStdString());
    QString why;
    EXPECT_EQ(SYS_LoadTrustedLibrary(path, why), nullptr);
    EXPECT_TRUE(why.contains(QStringLiteral("may be changed by other users"))) << why.toStdString();
  }
}

TEST(TrustedLibrary, ExplainsAMissingFile) {
  QString why;
  EXPECT_EQ(SYS_LoadTrustedLibrary(QStringLiteral("/usr/lib/no-such-libftd2xx.so"), why), nullptr);
  EXPECT_TRUE(why.contains(QStringLiteral("cannot resolve"))) << why.toStdString();
}
} // namespace
