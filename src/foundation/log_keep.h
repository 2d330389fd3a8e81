#pragma once
// Finished protocol logs outlive the temporary folder: they move into the
// per-user state folder (XDG_STATE_HOME, else ~/.local/state), one file a
// run, named by start time and instrument serial, so a technician can send
// the record of what was written into which instrument.
#include <QDateTime>
#include <QString>
#include <QStringList>

// <state folder>/<AppName>/logs/
QString LOG_KeepFolder();
// Moves a finished log that no living process holds there as "<yyyy-MM-dd_HH-mm-ss>[_<serial>].log" and
// trims the folder. An empty serial is looked up in the log's update
// lines. Returns the kept file, empty when nothing was moved.
QString LOG_Keep(const QString &path, const QDateTime &started, const QString &serial);
// The current log with its start time and the serial last seen.
QString LOG_KeepCurrent();
// Logs a previous run left in the temporary folder (a tool that did not
// close, a command line beside no window), kept before the folder is
// cleaned; started from their system report.
void LOG_KeepLeftovers(const QString &tempFolder);
// When a log was started: a kept log's name, else its system report, else
// its last change.
QDateTime LOG_StartedAt(const QString &path);
// Kept logs, oldest first.
QStringList LOG_KeptFiles();
// Logs still in the temporary folder, oldest first.
QStringList LOG_OpenFiles(const QString &tempFolder);
// A log's text; lines end with "\n".
QString LOG_ReadText(const QString &path);

// Kept: the newest 50 runs, and any run of the last 30 days.
constexpr int LOG_KeepRuns = 50;
constexpr int LOG_KeepDays = 30;
