#pragma once
// The record of one update or compare run: written with --report FILE, and
// appended as one line to updates.jsonl in the state folder after every run,
// so a production line's work can be audited without flags.
#include "firmware/update_firmware.h"
#include "firmware/update_state.h"
#include "firmware/verify_image.h"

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
  QString backup; // the copy an update made before its first erase
};

// What an update or a compare did, from its result and progress, into the
// record; the port, the image and the times are the front end's.
void FW_RecordUpdate(const TUPD_RESULT &result, const TUpdProgress &progress, TRunReport &report);
void FW_RecordVerify(const TVERIFY_RESULT &result, const TUpdProgress &progress, TRunReport &report);
// The port opened and the adapter's serial number inside "USB:[serial]",
// else the name itself.
QString FW_AdapterSerial(const QString &portName);
void FW_RecordPort(const QString &portName, TRunReport &report);
// The image the run takes: the selected file's name and the SHA-256 of its
// bytes, or "embedded" and that of the text the tool carries.
void FW_RecordImage(TRunReport &report);
// The run's seconds since its start and its log, and the record appended
// to the production log; false when that cannot be written.
bool FW_RecordEnd(const QString &log, TRunReport &report);
QJsonObject FW_RecordJson(const TRunReport &report);
// FILE written whole or not at all; false with why.
bool FW_WriteRecord(const QString &path, const QJsonValue &value, QString &why);
// <state folder>/Korvanite/updates.jsonl, one line appended in one write,
// so parallel runs never mix their lines.
bool FW_AppendRunLine(const QJsonObject &object);
QString FW_RunLinesFile();
