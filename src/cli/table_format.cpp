#include "cli/table_format.h"

#include <QRegularExpression>

namespace {
bool needsQuotes(const QString &field) {
  return field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
}

QString quoted(QString field) { return u'"' + field.replace(u'"', QStringLiteral("\"\"")) + u'"'; }
} // namespace

QString CLI_CsvRecord(const QStringList &fields, qsizetype firstText) {
  QStringList record;
  for (qsizetype i = 0; i < fields.size(); ++i)
    record.append(i >= firstText || needsQuotes(fields[i]) ? quoted(fields[i]) : fields[i]);
  return record.join(u',');
}

QString CLI_TsvRecord(const QStringList &fields) {
  static const QRegularExpression separators(QStringLiteral("[\t\r\n]"));
  QStringList record;
  for (const QString &field : fields)
    record.append(QString(field).replace(separators, QStringLiteral(" ")));
  return record.join(u'\t');
}
