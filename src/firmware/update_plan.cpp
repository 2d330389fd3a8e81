#include "firmware/update_plan.h"

#include "firmware/firmware_signature.h"
#include "firmware/update_firmware.h"
#include "foundation/bytes.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "hexfile/hex_reader.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

#include <algorithm>
#include <optional>

namespace {
constexpr uint32_t imageSize = 0x2100000;
constexpr uint32_t configAreaHexAddress = 0x1F00000;
constexpr uint32_t configHexAddress = 0x1F00008;
constexpr int configCount = 8;
constexpr uint32_t leaMinimum = 0x1000;
const QString flash = QStringLiteral("Flash");

bool setting(int override, const QString &key, const QString &defaultValue, bool numeric) {
  if (override >= 0)
    return override != 0;
  QString value = CFG_ReadValue(flash, key, defaultValue);
  // No settings file to read (a tool started without one): the default.
  if (value.isEmpty())
    value = defaultValue;
  return numeric ? STR_ToInt(value) != 0 : STR_ToBool(value);
}

QString modeText(const QString &device, const QString &image) {
  if (device.isEmpty() || image.isEmpty())
    return QStringLiteral("RECOVER");
  const int order = QString::compare(image, device, Qt::CaseSensitive);
  return order > 0   ? QStringLiteral("UPGRADE")
         : order < 0 ? QStringLiteral("DOWNGRADE")
                     : QStringLiteral("UPDATE");
}

QByteArray configBytesOf(const QByteArray &image, uint32_t aHi) {
  QByteArray bytes;
  for (int k = 0; k < configCount; ++k) {
    const uint32_t address = configHexAddress + 4 * uint32_t(k);
    if (aHi <= address)
      break;
    bytes.append(image[qsizetype(address)]);
  }
  return bytes;
}

uint32_t lastUsedAddress(const QByteArray &mask, const TFLUSHY_CAPA &capa) {
  const uint32_t limit = std::min<uint32_t>(capa.rowCount * capa.rowAdr * 2, uint32_t(mask.size()));
  for (uint32_t a = limit; a-- > 0;)
    if (mask[qsizetype(a)] != 0)
      return a;
  return 0;
}

// The first HEX byte address with data between the end of program memory
// and the configuration area: the part cannot hold it.
std::optional<uint32_t> dataOutsideThePart(const QByteArray &mask, const TFLUSHY_CAPA &capa) {
  const uint32_t flashEnd = std::min<uint32_t>(capa.rowCount * capa.rowAdr * 2, configAreaHexAddress);
  const char *begin = mask.constData();
  const char *at =
      std::find_if(begin + flashEnd, begin + configAreaHexAddress, [](char c) { return c != 0; });
  if (at == begin + configAreaHexAddress)
    return std::nullopt;
  return uint32_t(at - begin);
}

bool geometryHoldsTogether(const TFLUSHY_CAPA &c, const TCHIP_DATA &part) {
  const uint32_t rowAdr = 2 * part.instPerRow;
  return c.capa == FLS_ServiceCapa && part.instPerRow > 0 && c.rowAdr == rowAdr &&
         c.rowBytes == 3 * part.instPerRow && c.rowsPerPage > 0 && c.rowCount > 0 &&
         c.bootRowFirst <= c.bootRowLast && c.bootRowLast < c.rowCount &&
         c.bootAdrFirst == c.bootRowFirst * rowAdr && c.bootAdrFirst <= c.bootAdrLast &&
         c.bootAdrLast < (c.bootRowLast + 1) * rowAdr;
}
} // namespace

TUpdateOptions UPD_ReadOptions(const TUPD_OPTIONS &overrides) {
  TUpdateOptions o;
  o.debug = setting(overrides.debug, QStringLiteral("Debug"), QStringLiteral("0"), false);
  o.useExecutive =
      setting(overrides.useExecutive, QStringLiteral("UseExecutive"), QStringLiteral("1"), false);
  o.live = setting(overrides.live, QStringLiteral("Experimental"), QStringLiteral("1"), true);
  o.verify = setting(-1, QStringLiteral("Verify"), QStringLiteral("1"), false);
  o.verifyImage = setting(-1, QStringLiteral("VerifyImage"), QStringLiteral("1"), false);
  o.allowTestImages = UPD_TestImagesAllowedBySettings();
  return o;
}

bool UPD_TestImagesAllowedBySettings() {
  return setting(-1, QStringLiteral("AllowTestImages"), QStringLiteral("0"), false);
}

bool UPD_LoadImage(const QStringList &firmware, const QString &deviceVersion, TUpdatePlan &plan) {
  plan.image = QByteArray(imageSize, char(0xFF));
  QByteArray mask(imageSize, char(0));
  uint32_t byt = 0, aLo = 0, aHi = 0;
  const int32_t readError =
      hLoadFromTSLHex(firmware, plan.image, &mask, 0, imageSize, 0, imageSize - 1, byt, aLo, aHi, false);
  if (readError != 0) {
    UPD_Fail(UPD_E_HEX, QStringLiteral("IHEX READ ERROR %1").arg(readError));
    return false;
  }
  if (const auto outside = dataOutsideThePart(mask, plan.geometry)) {
    UPD_Fail(UPD_E_OUTSIDE, QStringLiteral("DATA OUTSIDE PROGRAM MEMORY 0x") + PIC_Hex(*outside / 2, 6));
    return false;
  }
  plan.imageVersion = FW_ScanSignature(plan.image, byt).version;
  JOB_Log(modeText(deviceVersion, plan.imageVersion) + QLatin1Char(' ') + deviceVersion +
          QStringLiteral(" ==> ") + plan.imageVersion);
  plan.configBytes = configBytesOf(plan.image, aHi);
  if (plan.options.debug)
    LOG_Write(QStringLiteral("flusi=<") + BYT_ToHex(plan.configBytes) + QLatin1Char('>'));
  const TFLUSHY_CAPA &capa = plan.geometry;
  plan.lastUsedAddress = lastUsedAddress(mask, capa);
  const uint32_t lea = plan.lastUsedAddress;
  if (lea < leaMinimum)
    UPD_Fail(UPD_E_LEA, QStringLiteral("STRANGE LEA DETECTED 0x") + PIC_Hex(lea, 8));
  if (SYS_Facts().Devl)
    LOG_Write(QStringLiteral("lea=0x") + PIC_Hex(lea, 8));
  if (plan.options.debug && capa.rowAdr > 0)
    LOG_Write(QStringLiteral("APPL amin=0x%1 amax=0x%2 lea=0x%3")
                  .arg(PIC_Hex(aLo, 8), PIC_Hex(aHi, 8),
                       PIC_Hex((2 * capa.rowAdr + lea - 1) / capa.rowAdr / 2, 8)));
  LOG_Write(QStringLiteral("cpu=<") + plan.part.name + QLatin1Char('>'));
  LOG_Write(QStringLiteral("instPerRow=<%1>").arg(plan.part.instPerRow));
  return UPD_Ok();
}

bool UPD_CheckGeometry(const TFLUSHY_CAPA &c, const TCHIP_DATA &part) {
  if (geometryHoldsTogether(c, part))
    return true;
  UPD_Fail(UPD_E_GEOMETRY,
           QStringLiteral("FLUSHY GEOMETRY INVALID capa=0x%1 boot=0x%2-0x%3 rows=%4-%5 rowsPerPage=%6 "
                          "rowBytes=%7 rowAdr=%8 rowCount=%9")
               .arg(PIC_Hex(c.capa, 4), PIC_Hex(c.bootAdrFirst, 6), PIC_Hex(c.bootAdrLast, 6))
               .arg(c.bootRowFirst)
               .arg(c.bootRowLast)
               .arg(c.rowsPerPage)
               .arg(c.rowBytes)
               .arg(c.rowAdr)
               .arg(c.rowCount));
  return false;
}

bool UPD_TestImageAllowed(const TUpdatePlan &plan, const QString &what) {
  if (plan.options.allowTestImages || SER().serIsSimulated())
    return true;
  const QString option = what == QStringLiteral("FIRMWARE") ? QStringLiteral("KORVANITE_FIRMWARE_HEX")
                                                            : QStringLiteral("KORVANITE_EXECUTIVE_HEX");
  UPD_Fail(UPD_E_TEST_IMAGE,
           QStringLiteral("TEST %1 NOT FOR A REAL INSTRUMENT: build with -D%2=<the maker's HEX file>")
               .arg(what, option));
  return false;
}
