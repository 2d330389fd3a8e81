// korvanite-cli ports: every candidate port as discovery sees it, whether
// this user can open it and why not.
#include "cli/ports_command.h"

#include "cli/cli_command.h"
#include "cli/cli_output.h"
#include "seriallink/port_survey.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
QJsonObject portObject(const TPortCandidate &port) {
  return QJsonObject{
      {QStringLiteral("name"), port.name},
      {QStringLiteral("serial"), port.serial},
      {QStringLiteral("description"), port.description},
      {QStringLiteral("backend"), port.backend},
      {QStringLiteral("node"), port.node},
      {QStringLiteral("open"), port.canOpen},
      {QStringLiteral("why_not"), port.whyNot},
      {QStringLiteral("latency_ms"), port.latencyMs >= 0 ? QJsonValue(port.latencyMs) : QJsonValue()}};
}

void printPort(const TPortCandidate &port, QTextStream &out) {
  out << port.name << '\n';
  if (!port.serial.isEmpty())
    out << "    serial: " << port.serial
        << (port.description.isEmpty() ? QString() : QStringLiteral("   description: ") + port.description)
        << '\n';
  out << "    backend: " << port.backend;
  if (!port.node.isEmpty())
    out << "   node: " << port.node;
  out << "\n    open: " << (port.canOpen ? QStringLiteral("yes") : QStringLiteral("no, ") + port.whyNot)
      << "   latency: "
      << (port.latencyMs >= 0 ? QString::number(port.latencyMs) + QStringLiteral(" ms")
                              : QStringLiteral("unknown"))
      << Qt::endl;
}
} // namespace

int CLI_Ports(const QStringList &args, QTextStream &out, QTextStream &err) {
  if (!args.isEmpty()) {
    err << "ports takes no arguments" << Qt::endl;
    return CLI_Usage;
  }
  const std::vector<TPortCandidate> ports = PORT_Survey(ACC_SystemEnvironment());
  int openable = 0;
  QJsonArray listed;
  for (const TPortCandidate &port : ports) {
    openable += port.canOpen ? 1 : 0;
    if (CLI_Style() == TCliStyle::Json)
      listed.append(portObject(port));
    else
      printPort(port, out);
  }
  CLI_JsonAdd(QStringLiteral("ports"), listed);
  // The list is the lines above, or "ports" in JSON; the count has a key of its own.
  out << "port_count=" << ports.size() << '\n' << "openable=" << openable << '\n';
  return CLI_EndResult(out, true);
}
