#pragma once
// Small dictionary files for the tests, written as UTF-16 like the tool's.
#include "foundation/checksum.h"
#include "foundation/protection_keys.h"
#include "foundation/textfile.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << qPrintable(text) << '"'; }

inline QStringList dictText(const QString &language, const QString &locales, const QStringList &entries) {
  QStringList lines{QStringLiteral("Dictionary \"%1\" V1.00 2026-12-15").arg(language),
                    u'[' + language + u']', u'[' + locales + u']', QStringLiteral("[DICTIONARY]")};
  lines += entries;
  CHK_Append(lines, CHK_SEED_DICTIONARY);
  return lines;
}

class TDictFolder {
public:
  // Folder + "Dict", as the tool looks for it.
  QString path() const { return dir_.filePath(QStringLiteral("Dict")); }

  QString write(const QString &relativePath, const QStringList &lines) const {
    const QString file = path() + u'/' + relativePath;
    EXPECT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    EXPECT_TRUE(TXT_WriteFile(file, lines, TTextEncoding::Utf16LE));
    return file;
  }

private:
  QTemporaryDir dir_;
};
