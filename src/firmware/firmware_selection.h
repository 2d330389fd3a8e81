#pragma once
// Which firmware an update writes: the image carried inside the tool, or
// the last firmware file taken over by ImportFile.
#include <QString>
#include <QStringList>

struct TFW_SELECTION {
  QStringList fwLines; // HEX text of the file; empty for the embedded image
  QString fwFile;      // its path; empty for the embedded image
  QString fwVersion = QStringLiteral("?");
  QString fwSid;
};

TFW_SELECTION &FW_Selection();
void FW_ResetSelectionForTests();

// The update button's caption: the word, CR and the selected version.
QString FW_UpdateCaption(const QString &word);
// Selects the embedded "FIRMWARE" image: its version and SID, the update
// caption and the log line.
void FW_SelectEmbedded();
