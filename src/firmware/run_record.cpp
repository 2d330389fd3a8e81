#include "firmware/run_record.h"

#include "firmware/firmware_selection.h"
#include "firmware/update_text.h"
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

void FW_RecordUpdate(const TUPD_RESULT &result, const TUpdProgress &progress, TRunReport &report) {
  report.command = QStringLiteral("update");
  report.instrumentSerial = result.deviceSerial;
  report.oldVersion = result.deviceVersion;
  report.newVersion = result.imageVersion;
  report.mode = result.mode;
  report.verified = UPD_VerifiedText(result.verified);
  report.ok = result.ok;
  report.code = result.code;
  report.message = result.message;
  report.rowsWritten = progress.rowsWritten;
  report.crcs = progress.crcs;
  report.dryRun = result.dryRun;
  report.backup = result.backupFile;
}

void FW_RecordVerify(const TVERIFY_RESULT &result, const TUpdProgress &progress, TRunReport &report) {
  report.command = QStringLiteral("verify");
  report.instrumentSerial = result.deviceSerial;
  report.oldVersion = result.deviceVersion;
  report.newVersion = result.deviceVersion;
  report.mode = QStringLiteral("VERIFY");
  report.verified = UPD_VerifiedText(result.verified);
  report.ok = result.ok;
  report.code = result.code;
  report.message = result.message;
  report.crcs = progress.crcs;
}

QString FW_AdapterSerial(const QString &portName) {
  const QString usbPrefix = QStringLiteral("USB:[");
  if (!portName.startsWith(usbPrefix))
    return portName;
  return portName.mid(usbPrefix.size()).section(QLatin1Char(']'), 0, 0);
}

void FW_RecordPort(const QString &portName, TRunReport &report) {
  report.port = portName;
  report.adapterSerial = FW_AdapterSerial(portName);
}

void FW_RecordImage(TRunReport &report) {
  const QString file = FW_Selection().fwFile;
  const TFirmwareText text = FW_RunText();
  if (text.embedded) {
    report.imageFile = QStringLiteral("embedded");
    report.imageSha256 = sha256(text.lines.join(QStringLiteral("\r\n")).toUtf8());
    return;
  }
  report.imageFile = QFileInfo(file).fileName();
  QFile bytes(file);
  if (bytes.open(QIODevice::ReadOnly))
    report.imageSha256 = sha256(bytes.readAll());
}

bool FW_RecordEnd(const QString &log, TRunReport &report) {
  report.seconds = double(report.start.msecsTo(QDateTime::currentDateTime())) / 1000.0;
  report.log = log;
  return FW_AppendRunLine(FW_RecordJson(report));
}

QJsonObject FW_RecordJson(const TRunReport &r) {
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
      {QStringLiteral("backup"), r.backup},
  };
}

bool FW_WriteRecord(const QString &path, const QJsonValue &value, QString &why) {
  const QByteArray json = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented)
                                          : QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
  if (TXT_WriteFile(path, QString::fromUtf8(json).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                    TTextEncoding::Utf8))
    return true;
  why = QStringLiteral("REPORT NOT WRITTEN: \"%1\" cannot be written").arg(path);
  return false;
}

QString FW_RunLinesFile() {
  return QFileInfo(QDir::cleanPath(LOG_KeepFolder())).path() + QStringLiteral("/updates.jsonl");
}

bool FW_AppendRunLine(const QJsonObject &object) {
  const QString path = FW_RunLinesFile();
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  // O_APPEND and one unbuffered write: a whole line, even beside another run.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    return false;
  const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
  return file.write(line) == line.size();
}
