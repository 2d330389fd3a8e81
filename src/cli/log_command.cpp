// korvanite-cli log [--list | --last N | --follow]: the protocol logs as
// UTF-8 text, kept ones and those still in the temporary folder.
#include "cli/cli_command.h"
#include "cli/cli_output.h"
#include "foundation/folders.h"
#include "foundation/log_keep.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace {
constexpr int followPollMs = 200;

// Reading logs starts no core: its start-up would write a report into the
// very log a user wants to read.
QString tempFolder() {
  return SYS_PlanFolders(QCoreApplication::applicationFilePath(), QStringLiteral("Korvanite")).TempFolder;
}

// Kept logs and those in the temporary folder, by their start: a window's
// log kept after an update that ran beside it still comes first.
QStringList allLogs() {
  QList<std::pair<QDateTime, QString>> started;
  for (const QString &path : LOG_KeptFiles() + LOG_OpenFiles(tempFolder()))
    started.append({LOG_StartedAt(path), path});
  std::stable_sort(started.begin(), started.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  QStringList logs;
  for (const auto &[start, path] : started)
    logs.append(path);
  return logs;
}

QString decode(const QByteArray &utf16) {
  return QString::fromUtf16(reinterpret_cast<const char16_t *>(utf16.constData()), utf16.size() / 2)
      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Prints the log as it grows; a log started afresh is printed from its top.
// No log being written (no window runs) is said on err, and the next one
// is waited for; so is the end of one (the window closed).
[[noreturn]] void follow(const QString &path, QTextStream &out, QTextStream &err) {
  qint64 offset = 0;
  bool following = false;
  for (bool first = true;; first = false) {
    QFile file(path);
    const bool there = file.open(QIODevice::ReadOnly);
    if (there != following || first) {
      if (there)
        err << "following " << path << " (Ctrl-C ends)" << Qt::endl;
      else
        err << (first ? "no log is being written (no window runs): " : "the log ended: ")
            << "waiting for the next one in " << path << " (Ctrl-C ends)" << Qt::endl;
      following = there;
      offset = 0;
    }
    if (there) {
      if (file.size() < offset)
        offset = 0;
      file.seek(offset == 0 ? 2 : offset);
      QByteArray bytes = file.readAll();
      // Only whole lines: a writer may be in the middle of one.
      const qsizetype end = bytes.lastIndexOf(QByteArray("\r\0\n\0", 4));
      if (end >= 0 && (end % 2) == 0) {
        bytes.truncate(end + 4);
        out << decode(bytes);
        out.flush();
        offset = (offset == 0 ? 2 : offset) + bytes.size();
      }
    }
    QThread::msleep(followPollMs);
  }
}
} // namespace

int CLI_Log(const QStringList &args, QTextStream &out, QTextStream &err) {
  QCommandLineParser parser;
  const QCommandLineOption list(QStringLiteral("list"));
  const QCommandLineOption last(QStringLiteral("last"), QString(), QStringLiteral("N"));
  const QCommandLineOption followOption(QStringLiteral("follow"));
  parser.addOptions({list, last, followOption});
  const bool parsed = parser.parse(QStringList{QStringLiteral("log")} + args);
  const int chosen = int(parser.isSet(list)) + int(parser.isSet(last)) + int(parser.isSet(followOption));
  bool number = true;
  const int count = parser.isSet(last) ? parser.value(last).toInt(&number) : 1;
  if (!parsed || chosen > 1 || !parser.positionalArguments().isEmpty() || !number || count < 1) {
    err << (parsed ? QStringLiteral("log takes one of --list, --last N (N from 1), --follow")
                   : parser.errorText())
        << Qt::endl;
    return CLI_Usage;
  }
  if (parser.isSet(followOption))
    follow(tempFolder() + QStringLiteral("_protocol_.log"), out, err);

  const QStringList logs = allLogs();
  if (parser.isSet(list)) {
    for (const QString &path : logs)
      out << path << '\t' << QFileInfo(path).size() << '\n';
    out.flush();
    return CLI_Success;
  }
  if (logs.isEmpty())
    return CLI_Fail(out, err, CLI_E_NO_LOG,
                    QStringLiteral("no protocol log in %1 or %2").arg(LOG_KeepFolder(), tempFolder()));
  const QStringList shown = logs.mid(std::max<qsizetype>(0, logs.size() - count));
  for (const QString &path : shown) {
    if (shown.size() > 1)
      out << "==> " << path << " <==\n";
    out << LOG_ReadText(path);
  }
  out.flush();
  return CLI_Success;
}
