// korvanite-cli params [--port NAME]: every parameter of the instrument as
// the rows of the parameter list, for a quick look.
#include "cli/cli_command.h"
#include "cli/cli_connect.h"
#include "cli/cli_shell.h"
#include "cli/dataset_command_line.h"
#include "cli/dataset_commands.h"
#include "dataset/parameter_list.h"
#include "device/frame_protocol.h"
#include "device/parameter_access.h"

int CLI_Params(const QStringList &args, QTextStream &out, QTextStream &err) {
  TDatasetCommandLine line;
  if (!CLI_ParseDatasetArgs(line, QStringLiteral("params"), args, 0, QStringLiteral("params [--port NAME]"),
                            err))
    return CLI_Usage;
  TCliShell shell(out, err);
  if (!CLI_ConnectInstrument(line.parser.value(line.port), err))
    return CLI_Finish(false, out);
  const int count = PRM_Count();
  bool ok = DEV().lastResult == DEV_OK && count > 0;
  if (ok) {
    out << DS_HeaderLine() << '\n';
    ok = DS_ReadDescriptors(count, [&out](int, const TPRM_DATA &d) { out << DS_Row(d) << '\n'; });
  }
  CLI_Disconnect();
  if (!ok)
    err << "the instrument did not answer" << Qt::endl;
  out << "objects=" << (ok ? count : 0) << '\n';
  return CLI_Finish(ok, out);
}
