#pragma once
// The record of one update or verify run: written with --report FILE, and
// appended as one line to updates.jsonl in the state folder after every run,
// so a production line's work can be audited without flags.
#include "firmware/update_state.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <vector>

struct TRunReport {
  QString command; // "update" or "verify"
  QString instrumentSerial;
  QString adapterSerial;
  QString port;
  QString oldVersion;
  QString newVersion;
  QString imageFile; // the file's name, or "embedded"
  QString imageSha256;
  QString mode;
  QString verified;
  bool ok = false;
  int32_t code = 0;
  QString message;
  QDateTime start;
  double seconds = 0;
  int rowsWritten = 0;
  std::vector<TUpdProgress::TCrc> crcs;
  QString log; // the kept log's path
  bool dryRun = false;
};

// The image the run took: the file's name and the SHA-256 of its bytes, or
// "embedded" and that of the text the tool carries.
void CLI_DescribeImage(const QString &firmwareFile, const QStringList &embeddedLines, TRunReport &report);
QJsonObject CLI_ReportJson(const TRunReport &report);
// FILE written whole or not at all; false with why.
bool CLI_WriteReport(const QString &path, const QJsonValue &value, QString &why);
// <state folder>/Korvanite/updates.jsonl, one line appended in one write,
// so parallel runs never mix their lines.
bool CLI_AppendRunLine(const QJsonObject &object);
QString CLI_RunLinesFile();
