#include "cli/run_report.h"

#include "foundation/log_keep.h"
#include "foundation/textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {
QString sha256(const QByteArray &bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace

void CLI_DescribeImage(const QString &firmwareFile, const QStringList &embeddedLines, TRunReport &report) {
  if (firmwareFile.isEmpty()) {
    report.imageFile = QStringLiteral("embedded");
    report.imageSha256 = sha256(embeddedLines.join(QStringLiteral("\r\n")).toUtf8());
    return;
  }
  report.imageFile = QFileInfo(firmwareFile).fileName();
  QFile file(firmwareFile);
  if (file.open(QIODevice::ReadOnly))
    report.imageSha256 = sha256(file.readAll());
}

QJsonObject CLI_ReportJson(const TRunReport &r) {
  QJsonArray crcs;
  for (const TUpdProgress::TCrc &crc : r.crcs)
    crcs.append(QJsonObject{
        {QStringLiteral("range"), crc.range},
        {QStringLiteral("part"), QStringLiteral("0x%1").arg(crc.part, 4, 16, QLatin1Char('0'))},
        {QStringLiteral("image"), QStringLiteral("0x%1").arg(crc.image, 4, 16, QLatin1Char('0'))}});
  return QJsonObject{
      {QStringLiteral("command"), r.command},
      {QStringLiteral("instrument_serial"), r.instrumentSerial},
      {QStringLiteral("adapter_serial"), r.adapterSerial},
      {QStringLiteral("port"), r.port},
      {QStringLiteral("old_version"), r.oldVersion},
      {QStringLiteral("new_version"), r.newVersion},
      {QStringLiteral("image_file"), r.imageFile},
      {QStringLiteral("image_sha256"), r.imageSha256},
      {QStringLiteral("mode"), r.mode},
      {QStringLiteral("verified"), r.verified},
      {QStringLiteral("result"), r.ok ? QStringLiteral("OK") : QStringLiteral("FAIL")},
      {QStringLiteral("code"), r.code},
      {QStringLiteral("message"), r.message},
      {QStringLiteral("start"), r.start.toOffsetFromUtc(r.start.offsetFromUtc()).toString(Qt::ISODate)},
      {QStringLiteral("duration_s"), r.seconds},
      {QStringLiteral("rows_written"), r.rowsWritten},
      {QStringLiteral("crcs"), crcs},
      {QStringLiteral("log"), r.log},
      {QStringLiteral("dry_run"), r.dryRun},
  };
}

bool CLI_WriteReport(const QString &path, const QJsonValue &value, QString &why) {
  const QByteArray json = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                                          : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
  if (TXT_WriteFile(path, QString::fromUtf8(json).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                    TTextEncoding::Utf8))
    return true;
  why = QStringLiteral("REPORT NOT WRITTEN: \"%1\" cannot be written").arg(path);
  return false;
}

QString CLI_RunLinesFile() {
  return QFileInfo(QDir::cleanPath(LOG_KeepFolder())).path() + QStringLiteral("/updates.jsonl");
}

bool CLI_AppendRunLine(const QJsonObject &object) {
  const QString path = CLI_RunLinesFile();
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // O_APPEND and one unbuffered write: a whole line, even beside another run.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    return false;
  const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
  return file.write(line) == line.size();
}
