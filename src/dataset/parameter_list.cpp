#include "dataset/parameter_list.h"

#include "device/frame_protocol.h"
#include "device/parameter_access.h"
#include "device/parameter_format.h"
#include "foundation/format.h"
#include "foundation/job.h"
#include "foundation/strings.h"

namespace {
QString quoted(const QString &text) { return u'"' + text + u'"'; }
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

TDS_ROW DS_ReadRow(QString row) {
  TDS_ROW read;
  STR_NextItemQuoted(row, u','); // Index
  read.id = STR_ToInt(STR_NextItemQuoted(row, u','));
  STR_NextItemQuoted(row, u','); // Flags
  read.value = STR_ToInt(STR_NextItemQuoted(row, u','));
  STR_NextItemQuoted(row, u','); // Value_txt
  read.name = STR_NextItemQuoted(row, u',');
  return read;
}

bool DS_ReadDescriptors(int count, const TDS_DescriptorSink &sink, int *failedAt) {
  QByteArray buffer;
  for (int i = 0; i < count; ++i) {
    PRG_Step(i);
    if (buffer.isEmpty()) {
      buffer = PRM_ReadDescriptors(i, Clamp(count - i, 1, count));
      // The instrument may send fewer than asked, never none.
      if (DEV().lastResult != DEV_OK || buffer.isEmpty()) {
        if (failedAt != nullptr)
          *failedAt = i;
        return false;
      }
    }
    // A piece cut short stays where it is: the reply held no whole
    // descriptor, and reading on would hand on empty ones.
    const qsizetype before = buffer.size();
    const TPRM_DATA descriptor = PRM_ParseDescriptor(buffer);
    if (buffer.size() == before) {
      if (failedAt != nullptr)
        *failedAt = i;
      return false;
    }
    sink(i, descriptor);
  }
  return true;
}
