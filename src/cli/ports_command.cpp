// korvanite-cli ports: every candidate port as discovery sees it, whether
// this user can open it and why not.
#include "cli/ports_command.h"

#include "cli/cli_command.h"
#include "seriallink/port_survey.h"

int CLI_Ports(const QStringList &args, QTextStream &out, QTextStream &err) {
  if (!args.isEmpty()) {
    err << "ports takes no arguments" << Qt::endl;
    return CLI_Usage;
  }
  const std::vector<TPortCandidate> ports = PORT_Survey(ACC_SystemEnvironment());
  int openable = 0;
  for (const TPortCandidate &port : ports) {
    openable += port.canOpen ? 1 : 0;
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
  out << "ports=" << ports.size() << '\n' << "openable=" << openable << '\n' << "result=OK" << Qt::endl;
  return CLI_Success;
}
