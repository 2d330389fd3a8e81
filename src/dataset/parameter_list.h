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

// What an import takes from a row: the ID, the value and the name.
struct TDS_ROW {
  int32_t id = 0;
  int32_t value = 0;
  QString name;
};
TDS_ROW DS_ReadRow(QString row);

// Reads descriptors 0..count-1 in as few requests as the instrument allows
// and hands each on. False, after index `failedAt`, when a request went
// unanswered or its reply held no descriptor.
using TDS_DescriptorSink = std::function<void(int index, const TPRM_DATA &descriptor)>;
bool DS_ReadDescriptors(int count, const TDS_DescriptorSink &sink, int *failedAt = nullptr);
