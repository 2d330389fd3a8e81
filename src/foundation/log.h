#pragma once
// The protocol log: one UTF-16LE file in the temporary folder, one line per
// event, started afresh at every start.
#include <QDateTime>
#include <QString>

void LOG_Write(const QString &text);
void LOG_WriteTimed(const QString &text);
void LOG_New();

// The file format, for other writers of log files: a new file holds the
// header line; lines are UTF-16LE code units ended by CR LF. Both fail
// quietly (reported once on stderr) and return false.
bool LOG_CreateFile(const QString &path);
bool LOG_AppendLine(const QString &path, const QString &text);

// Log state. An empty file name means there is no log. The current file
// is held (log_hold.h) from its first line on, until another is set.
QString LOG_FileName();
void LOG_SetFileName(const QString &path);
// Stops holding the current file, so that it can be kept; the next line
// holds it again.
void LOG_LetGo();
void LOG_SetSwitches(bool stamp, bool ticks, bool dTime);
void LOG_RestartTicks();
uint32_t LOG_StartTick();
// When the current file was started, and the serial number of the
// instrument it is about (the last one seen), for the file kept at the end.
QDateTime LOG_Started();
QString LOG_Serial();
void LOG_SetSerial(const QString &serial);
// Back to the state before start-up (tests).
void LOG_Reset();
