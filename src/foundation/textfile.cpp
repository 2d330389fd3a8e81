#include "foundation/textfile.h"

#include "foundation/ansi.h"
#include "foundation/regular_file.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
const QByteArray BOM_UTF8("\xEF\xBB\xBF");
const QByteArray BOM_UTF16LE("\xFF\xFE");
const QByteArray BOM_UTF16BE("\xFE\xFF");

QByteArray byteOrderMark(TTextEncoding enc) {
  switch (enc) {
  case TTextEncoding::Utf8Bom: return BOM_UTF8;
  case TTextEncoding::Utf16LE: return BOM_UTF16LE;
  case TTextEncoding::Utf16BE: return BOM_UTF16BE;
  case TTextEncoding::Ansi:
  case TTextEncoding::Utf8: break;
  }
  return {};
}

struct TMarkedEncoding {
  TTextEncoding enc;
  qsizetype markSize;
};

TMarkedEncoding encodingByMark(const QByteArray &data, TTextEncoding fallback) {
  for (TTextEncoding enc : {TTextEncoding::Utf8Bom, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE}) {
    const QByteArray mark = byteOrderMark(enc);
    if (data.startsWith(mark))
      return {enc, mark.size()};
  }
  return {fallback, 0};
}

// Qt must neither drop nor add a mark of its own: the mark is ours to handle.
constexpr auto KEEP_MARK = QStringConverter::Flag::ConvertInitialBom;

QString decodeText(const QByteArray &body, TTextEncoding enc) {
  switch (enc) {
  case TTextEncoding::Ansi: return ANSI_Decode(body);
  case TTextEncoding::Utf8:
  case TTextEncoding::Utf8Bom: return QStringDecoder(QStringConverter::Utf8, KEEP_MARK).decode(body);
  case TTextEncoding::Utf16LE: return QStringDecoder(QStringConverter::Utf16LE, KEEP_MARK).decode(body);
  case TTextEncoding::Utf16BE: return QStringDecoder(QStringConverter::Utf16BE, KEEP_MARK).decode(body);
  }
  return {};
}

QByteArray encodeText(const QString &text, TTextEncoding enc) {
  switch (enc) {
  case TTextEncoding::Ansi: return ANSI_Encode(text);
  case TTextEncoding::Utf8:
  case TTextEncoding::Utf8Bom: return QStringEncoder(QStringConverter::Utf8, KEEP_MARK).encode(text);
  case TTextEncoding::Utf16LE: return QStringEncoder(QStringConverter::Utf16LE, KEEP_MARK).encode(text);
  case TTextEncoding::Utf16BE: return QStringEncoder(QStringConverter::Utf16BE, KEEP_MARK).encode(text);
  }
  return {};
}

QStringList splitLines(const QString &text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n')
      continue;
    lines.append(text.mid(start, i - start));
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  if (start < text.size())
    lines.append(text.mid(start));
  return lines;
}
} // namespace

QStringList TXT_DecodeLines(const QByteArray &data, TTextEncoding *found, TTextEncoding fallback) {
  const TMarkedEncoding marked = encodingByMark(data, fallback);
  if (found)
    *found = marked.enc;
  return splitLines(decodeText(data.mid(marked.markSize), marked.enc));
}

QByteArray TXT_EncodeLines(const QStringList &lines, TTextEncoding enc) {
  QString text;
  for (const QString &line : lines)
    text += line + QStringLiteral("\r\n");
  return byteOrderMark(enc) + encodeText(text, enc);
}

bool TXT_ReadFile(const QString &path, QStringList &lines, TTextEncoding *found, qint64 maxBytes,
                  QString *error) {
  lines.clear();
  QString why;
  const QByteArray data = FIL_ReadRegularFile(path, maxBytes, why);
  if (!why.isEmpty()) {
    if (error)
      *error = why;
    return false;
  }
  lines = TXT_DecodeLines(data, found);
  return true;
}

bool TXT_WriteFile(const QString &path, const QStringList &lines, TTextEncoding enc) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const QByteArray data = TXT_EncodeLines(lines, enc);
  if (file.write(data) != data.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
