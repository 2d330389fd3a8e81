#include "dataset/parameter_list.h"

#include "device/frame_protocol.h"
#include "device/parameter_access.h"
#include "device/parameter_format.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/strings.h"

#include <utility>

namespace {
QString quoted(const QString &text) { return u'"' + text + u'"'; }

// The quotes around a text field; those inside it stay.
QString unquoted(QString text) {
  text = text.trimmed();
  if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
    return text.mid(1, text.size() - 2);
  return text;
}
} // namespace

QString DS_TitleLine(int32_t serial) {
  return DS_ListTitle + QStringLiteral(", serial=[") + FMT_Number(serial, QStringLiteral("0D6")) + u']';
}

QString DS_HeaderLine() { return QStringLiteral("Index,ID,Flags,Value_num,Value_txt,Name,Unit"); }

QStringList DS_RowFields(const TPRM_DATA &d) {
  return {QString::number(d.idx),
          QString::number(d.cod),
          FMT_Number(d.flg, QStringLiteral("0X4")),
          QString::number(d.val),
          STR_RemoveSpaces(PRM_FormatValue(d.val, d)),
          d.nam[0],
          d.uni};
}

QString DS_Row(const TPRM_DATA &d) {
  QStringList fields = DS_RowFields(d);
  for (qsizetype i = DS_FirstTextField; i < fields.size(); ++i)
    fields[i] = quoted(fields[i]);
  return fields.join(u',');
}

TDS_ROW DS_ReadRow(const QString &row) {
  QStringList fields;
  QString field;
  bool quoted = false;
  for (const QChar ch : row) {
    if (ch == u'"')
      quoted = !quoted;
    if (ch == u',' && !quoted) {
      fields.append(std::exchange(field, QString()));
      continue;
    }
    field.append(ch);
  }
  fields.append(field);
  TDS_ROW read;
  read.fields = fields.size();
  read.id = fields.value(1).trimmed();
  read.value = fields.value(3).trimmed();
  read.text = unquoted(fields.value(4));
  read.name = unquoted(fields.value(5));
  return read;
}

QStringList DS_LimitHeaders() {
  return {QStringLiteral("Minimum"), QStringLiteral("Maximum"), QStringLiteral("Decimals"),
          QStringLiteral("Read_only")};
}

QStringList DS_TableFields(const TPRM_DATA &d) {
  QStringList fields = DS_RowFields(d);
  if (PRM_IsEnumeration(d))
    fields[DS_FirstTextField] = unquoted(fields[DS_FirstTextField]);
  return fields + QStringList{QString::number(d.min), QString::number(d.max),
                              QString::number(PRM_Decimals(d)),
                              PRM_IsReadOnly(d) ? QStringLiteral("yes") : QStringLiteral("no")};
}

TDS_ReadEnd DS_ReadDescriptors(int count, const TDS_DescriptorSink &sink, int *endedAt) {
  QByteArray buffer;
  const auto end = [&](TDS_ReadEnd how, int i) {
    if (endedAt != nullptr)
      *endedAt = i;
    return how;
  };
  for (int i = 0; i < count; ++i) {
    PRG_Step(i);
    if (buffer.isEmpty()) {
      if (JOB_StopAsked())
        return end(TDS_ReadEnd::Stopped, i);
      buffer = PRM_ReadDescriptors(i, Clamp(count - i, 1, count));
      // The instrument may send fewer than asked, never none.
      if (DEV().lastResult != DEV_OK || buffer.isEmpty())
        return end(TDS_ReadEnd::Unanswered, i);
    }
    // A piece cut short stays where it is: the reply held no whole
    // descriptor, and reading on would hand on empty ones.
    const qsizetype before = buffer.size();
    const TPRM_DATA descriptor = PRM_ParseDescriptor(buffer);
    if (buffer.size() == before)
      return end(TDS_ReadEnd::Unanswered, i);
    sink(i, descriptor);
  }
  return end(TDS_ReadEnd::Complete, count);
}
