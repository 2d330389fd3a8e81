#pragma once
// Records of a table for other programs to read: CSV with RFC 4180 quoting,
// or tab-separated values.
#include <QString>
#include <QStringList>

// Fields from firstText on are always quoted, the others only when they
// hold a comma, a quote or a line end; a quote inside is doubled.
QString CLI_CsvRecord(const QStringList &fields, qsizetype firstText);
// A tab or line end inside a field becomes a blank: the format has no quoting.
QString CLI_TsvRecord(const QStringList &fields);
// The fields of one CSV record as CLI_CsvRecord writes it.
QStringList CLI_CsvFields(const QString &record);
