#include "foundation/ansi_setting.h"

#include "foundation/ansi.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/strings.h"

void SYS_ChooseCodePage(const QLocale &locale) {
  const QString setting =
      CFG_ReadValue(QStringLiteral("Dataset"), QStringLiteral("CodePage"), QStringLiteral("auto")).trimmed();
  const int byLocale = ANSI_CodePageFor(locale);
  const bool automatic = setting.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0;
  const int wanted = automatic ? byLocale : STR_ToInt(setting);
  if (!ANSI_SetCodePage(wanted)) {
    LOG_Write(QStringLiteral("CodePage=<%1> cannot be converted, the locale's %2 is used")
                  .arg(setting)
                  .arg(byLocale));
    ANSI_SetCodePage(byLocale);
  }
  LOG_Write(QStringLiteral("CodePage=<%1>").arg(ANSI_CodePage()));
}
