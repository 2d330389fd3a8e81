#pragma once
// The parameter list as text: title, column header and one row per
// parameter, and the buffered read of every descriptor it is made from.
#include "device/parameter_data.h"

#include <QString>
#include <QStringList>
#include <functional>

inline const QString DS_ListTitle = QStringLiteral("TMV480Z parameter list");

QString DS_TitleLine(int32_t serial);
QString DS_HeaderLine();
// The row's seven fields as they are; from Value_txt on they are texts.
QStringList DS_RowFields(const TPRM_DATA &descriptor);
constexpr qsizetype DS_FirstTextField = 4;
// The fields joined by ",", the texts in double quotes as they are, a quote
// inside not doubled: the file format the instrument's lists have always had.
QString DS_Row(const TPRM_DATA &descriptor);

// What an import takes from a row, each field as written. Fields are
// separated by ","; a comma inside double quotes separates nothing, and an
// empty field stays empty. The texts lose the quotes the list puts around them.
struct TDS_ROW {
  qsizetype fields = 0; // how many the row has
  QString id;
  QString value; // Value_num
  QString text;  // Value_txt
  QString name;
};
TDS_ROW DS_ReadRow(const QString &row);
// A list row has Index, ID, Flags, Value_num, Value_txt and Name, and the
// export adds Unit.
constexpr qsizetype DS_RowFieldsNeeded = 6;

// The columns of a parameter table for reading: the row's fields, an
// enumeration's text without the quotes that mark it in the list, then
// Minimum, Maximum, Decimals (places of Value_txt; Value_num holds the value
// times ten to that power) and Read_only ("yes" or "no").
QStringList DS_LimitHeaders();
QStringList DS_TableFields(const TPRM_DATA &descriptor);

// Reads descriptors 0..count-1 in as few requests as the instrument allows
// and hands each on; the progress step before index i says i are read. A stop asked is taken before a
// request, never between it and its answer. Unanswered: at index `endedAt` a request went unanswered or its
// reply held no descriptor; Stopped: index `endedAt` was not read.
using TDS_DescriptorSink = std::function<void(int index, const TPRM_DATA &descriptor)>;
enum class TDS_ReadEnd { Complete, Unanswered, Stopped };
TDS_ReadEnd DS_ReadDescriptors(int count, const TDS_DescriptorSink &sink, int *endedAt = nullptr);
