// Until the main window lands, the tool runs its start-up and says where its
// log and settings went.
#include "foundation/facts.h"
#include "foundation/log.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  SYS_Startup();
  const TSysFacts &facts = SYS_Facts();
  for (const QString &parameter : app.arguments().mid(1))
    LOG_Write(QStringLiteral("parameter=<%1>").arg(parameter));
  std::printf("%s %s\nlog:      %s\nsettings: %s\n", qPrintable(facts.AppName),
              qPrintable(facts.AppVersion), qPrintable(LOG_FileName()),
              qPrintable(facts.AppSettings));
  SYS_Shutdown();
  return 0;
}
