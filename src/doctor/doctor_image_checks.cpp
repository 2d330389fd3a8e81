// What an update would write into an instrument: the build's test images
// go only into simulated ones.
#include "doctor/doctor_parts.h"

TDoctorCheck DOC_CheckFirmwareImages(const TDoctorEnvironment &env) {
  const TDoctorImages &images = env.images;
  TDoctorCheck check;
  check.name = QStringLiteral("firmware images");
  if (images.allowTestImages) {
    check.level = TCheckLevel::Warn;
    check.finding =
        QStringLiteral("[Flash] AllowTestImages=1: test images may be written into real instruments");
    check.fix = QStringLiteral("set [Flash] AllowTestImages=0 in %1").arg(env.settingsFile);
  } else if (images.testFirmware) {
    check.level = TCheckLevel::Warn;
    check.finding =
        QStringLiteral("this build carries a test firmware: it updates simulated instruments only");
    check.fix =
        QStringLiteral("build with -DKORVANITE_FIRMWARE_HEX=<the maker's HEX file>, or drop a firmware "
                       "file on the window");
  } else {
    check.finding = QStringLiteral("the maker's firmware is embedded");
  }
  return check;
}

TDoctorCheck DOC_CheckExecutive(const TDoctorEnvironment &env) {
  const TDoctorImages &images = env.images;
  TDoctorCheck check;
  check.name = QStringLiteral("programming executive");
  check.finding = images.executive;
  if (images.testExecutive && !images.allowTestImages) {
    check.level = TCheckLevel::Warn;
    check.finding += QStringLiteral(": not written into a real instrument; recovering a dead one there "
                                    "needs Microchip's executive or --no-executive");
    check.fix =
        QStringLiteral("set [Flash] ExecutiveFile=<Microchip's executive HEX> in %1").arg(env.settingsFile);
  }
  return check;
}
