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

QStringList CLI_CsvFields(const QString &record) {
  QStringList fields;
  QString field;
  bool inQuotes = false;
  for (qsizetype i = 0; i < record.size(); ++i) {
    const QChar c = record[i];
    if (inQuotes && c == u'"' && i + 1 < record.size() && record[i + 1] == u'"') {
      field += c;
      ++i;
    } else if (c == u'"') {
      inQuotes = !inQuotes;
    } else if (c == u',' && !inQuotes) {
      fields.append(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.append(field);
  return fields;
}
