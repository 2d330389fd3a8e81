#include "firmware/update_plan.h"

#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/firmware_signature.h"
#include "firmware/update_run.h"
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

namespace {
constexpr uint32_t imageSize = 0x2100000;
constexpr uint32_t configAreaHexAddress = 0x1F00000;
constexpr uint32_t configHexAddress = 0x1F00008;
constexpr int configCount = 8;
constexpr uint32_t leaMinimum = 0x1000;
constexpr uint32_t gotoOpcode = 0x04;
const QString flash = QStringLiteral("Flash");

bool setting(const QString &key, const QString &defaultValue, bool numeric) {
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

bool rowLoaded(const QByteArray &mask, uint32_t row, uint32_t rowAdr) {
  const char *begin = mask.constData() + 2 * row * rowAdr;
  return std::any_of(begin, begin + 2 * rowAdr, [](char c) { return c != 0; });
}

QString rowText(uint32_t row) { return QStringLiteral("0x") + PIC_Hex(row, 4); }

// The boot loader's rows must all be there from the area's first row on:
// the reset vector jumps to it, and the running firmware erases the whole
// area before it writes what the image holds.
bool bootAreaComplete(const QByteArray &mask, const TFLUSHY_CAPA &c, TUpdateRun &run) {
  uint32_t last = c.bootRowLast + 1;
  for (uint32_t r = c.bootRowLast + 1; r-- > c.bootRowFirst;)
    if (rowLoaded(mask, r, c.rowAdr)) {
      last = r;
      break;
    }
  if (last > c.bootRowLast) {
    run.fail(UPD_E_NO_BOOT_AREA, QStringLiteral("IMAGE WITHOUT BOOT AREA: rows %1-%2 hold no data")
                                     .arg(rowText(c.bootRowFirst), rowText(c.bootRowLast)));
    return false;
  }
  for (uint32_t r = c.bootRowFirst; r < last; ++r)
    if (!rowLoaded(mask, r, c.rowAdr)) {
      run.fail(UPD_E_NO_BOOT_AREA, QStringLiteral("BOOT AREA INCOMPLETE: row %1 of %2-%3 holds no data")
                                       .arg(rowText(r), rowText(c.bootRowFirst), rowText(c.bootRowLast)));
      return false;
    }
  return true;
}

uint32_t wordAt(const QByteArray &image, uint32_t address) {
  const auto at = qsizetype(2 * address);
  return uint8_t(image[at]) | uint32_t(uint8_t(image[at + 1])) << 8 | uint32_t(uint8_t(image[at + 2])) << 16;
}

// Row 0 holds the reset vector: a GOTO into the boot loader, which starts
// the application. Without it the part runs nothing at its next power-up.
bool resetVectorIntoBootArea(const QByteArray &image, const QByteArray &mask, const TFLUSHY_CAPA &c,
                             TUpdateRun &run) {
  if (std::all_of(mask.constData(), mask.constData() + 6, [](char b) { return b == 0; })) {
    run.fail(UPD_E_NO_RESET_VECTOR, QStringLiteral("IMAGE WITHOUT RESET VECTOR: no data at 0x000000"));
    return false;
  }
  const uint32_t first = wordAt(image, 0);
  const uint32_t target = (first & 0xFFFE) | (wordAt(image, 2) & 0x7F) << 16;
  if (first >> 16 != gotoOpcode || target < c.bootAdrFirst || target > c.bootAdrLast) {
    run.fail(UPD_E_NO_RESET_VECTOR,
             QStringLiteral("RESET VECTOR DOES NOT JUMP INTO THE BOOT AREA 0x%1-0x%2: 0x%3 0x%4")
                 .arg(PIC_Hex(c.bootAdrFirst, 6), PIC_Hex(c.bootAdrLast, 6), PIC_Hex(first, 6),
                      PIC_Hex(wordAt(image, 2), 6)));
    return false;
  }
  return true;
}

bool geometryHoldsTogether(const TFLUSHY_CAPA &c, const TCHIP_DATA &part, bool service) {
  const uint32_t rowAdr = 2 * part.instPerRow;
  const uint32_t rowsPerPage = part.pagRows;
  const bool record = (!service || c.capa == FLS_ServiceCapa) && part.instPerRow > 0 && rowsPerPage > 0 &&
                      c.rowAdr == rowAdr && c.rowBytes == 3 * part.instPerRow &&
                      c.rowsPerPage == rowsPerPage && c.rowCount == part.rows;
  // The family fixes the part: the boot rows and the executive's are the
  // part's own, and an erase loop (pages from its first address while
  // below its last) reaches the last boot row.
  return record && c.bootRowFirst == part.bootRowFirst && c.bootRowLast == part.bootRowLast &&
         c.bootRowLast < c.rowCount && c.bootRowFirst % rowsPerPage == 0 &&
         (c.bootRowLast + 1) % rowsPerPage == 0 && c.bootAdrFirst == c.bootRowFirst * rowAdr &&
         c.bootAdrLast >= c.bootRowLast * rowAdr && c.bootAdrLast < (c.bootRowLast + 1) * rowAdr &&
         c.execRowFirst * rowAdr == part.execAddr && c.execRowLast + 1 == c.execRowFirst + part.execRows;
}

void logImage(const TUpdatePlan &plan, uint32_t aLo, uint32_t aHi) {
  const TFLUSHY_CAPA &capa = plan.geometry;
  const uint32_t lea = plan.lastUsedAddress;
  if (SYS_Facts().Devl)
    LOG_Write(QStringLiteral("lea=0x") + PIC_Hex(lea, 8));
  if (plan.options.debug && capa.rowAdr > 0)
    LOG_Write(QStringLiteral("APPL amin=0x%1 amax=0x%2 lea=0x%3")
                  .arg(PIC_Hex(aLo, 8), PIC_Hex(aHi, 8),
                       PIC_Hex((2 * capa.rowAdr + lea - 1) / capa.rowAdr / 2, 8)));
  LOG_Write(QStringLiteral("cpu=<") + plan.part.name + QLatin1Char('>'));
  LOG_Write(QStringLiteral("instPerRow=<%1>").arg(plan.part.instPerRow));
}

// The image into the plan with everything that must hold of it.
bool loadImage(const TPlanInput &input, TUpdatePlan &plan, TUpdateRun &run) {
  plan.image = QByteArray(imageSize, char(0xFF));
  QByteArray mask(imageSize, char(0));
  uint32_t byt = 0, aLo = 0, aHi = 0;
  const int32_t readError = hLoadFromTSLHex(input.firmware, plan.image, &mask, 0, imageSize, 0, imageSize - 1,
                                            byt, aLo, aHi, false);
  if (readError != 0) {
    run.fail(UPD_E_HEX, QStringLiteral("IHEX READ ERROR %1 %2").arg(readError).arg(hErrorText()));
    return false;
  }
  if (!hReachedEndRecord()) {
    run.fail(
        UPD_E_IMAGE_INCOMPLETE,
        QStringLiteral("IMAGE INCOMPLETE: the firmware text has no end-of-file record, it was cut short"));
    return false;
  }
  const TFLUSHY_CAPA &capa = plan.geometry;
  if (const auto outside = dataOutsideThePart(mask, capa)) {
    run.fail(UPD_E_OUTSIDE, QStringLiteral("DATA OUTSIDE PROGRAM MEMORY 0x") + PIC_Hex(*outside / 2, 6));
    return false;
  }
  plan.imageVersion = FW_ScanSignature(plan.image, byt).version;
  run.imageVersion = plan.imageVersion;
  const QString device = input.deviceVersion.isEmpty() ? QString() : input.deviceVersion + QLatin1Char(' ');
  plan.change = modeText(input.deviceVersion, plan.imageVersion);
  if (plan.options.compareOnly)
    JOB_Log(QStringLiteral("COMPARE ") + device + QStringLiteral("WITH ") + plan.imageVersion);
  else
    JOB_Log(plan.change + QLatin1Char(' ') + device + QStringLiteral("==> ") + plan.imageVersion);
  plan.configBytes = configBytesOf(plan.image, aHi);
  if (plan.options.debug)
    LOG_Write(QStringLiteral("flusi=<") + BYT_ToHex(plan.configBytes) + QLatin1Char('>'));
  plan.lastUsedAddress = lastUsedAddress(mask, capa);
  logImage(plan, aLo, aHi);
  if (plan.lastUsedAddress < leaMinimum) {
    run.fail(UPD_E_LEA, QStringLiteral("STRANGE LEA DETECTED 0x") + PIC_Hex(plan.lastUsedAddress, 8));
    return false;
  }
  return bootAreaComplete(mask, capa, run) && resetVectorIntoBootArea(plan.image, mask, capa, run);
}

// What a script asked of the image and the change.
bool guardsHold(const TUpdatePlan &plan, TUpdateRun &run) {
  const QString &expected = plan.options.expectVersion;
  if (!expected.isEmpty() && plan.imageVersion != expected) {
    run.fail(UPD_E_UNEXPECTED_VERSION,
             QStringLiteral("IMAGE VERSION <%1>, EXPECTED <%2>").arg(plan.imageVersion, expected));
    return false;
  }
  if (plan.options.noDowngrade && plan.change == QStringLiteral("DOWNGRADE")) {
    run.fail(UPD_E_DOWNGRADE, QStringLiteral("DOWNGRADE REFUSED: the image is older than the instrument's"));
    return false;
  }
  return true;
}
} // namespace

TUpdateOptions UPD_ReadOptions() {
  TUpdateOptions o;
  o.debug = setting(QStringLiteral("Debug"), QStringLiteral("0"), false);
  o.useExecutive = setting(QStringLiteral("UseExecutive"), QStringLiteral("1"), false);
  o.live = setting(QStringLiteral("Experimental"), QStringLiteral("1"), true);
  o.verify = setting(QStringLiteral("Verify"), QStringLiteral("1"), false);
  o.verifyImage = setting(QStringLiteral("VerifyImage"), QStringLiteral("1"), false);
  o.allowTestImages = UPD_TestImagesAllowedBySettings();
  o.requireVerified = setting(QStringLiteral("RequireVerified"), QStringLiteral("0"), false);
  o.backup = STR_ToInt(CFG_ReadValue(flash, QStringLiteral("BackupBeforeUpdate"), QStringLiteral("0")));
  return o;
}

bool UPD_TestImagesAllowedBySettings() {
  return setting(QStringLiteral("AllowTestImages"), QStringLiteral("0"), false);
}

std::optional<TUpdatePlan> UPD_MakePlan(const TPlanInput &input, TUpdateRun &run) {
  TUpdatePlan plan;
  plan.options = input.options;
  plan.part = input.part;
  plan.geometry = input.geometry;
  plan.useFlushy = input.useFlushy;
  plan.loaderWaits = input.loaderWaits;
  plan.testImage = input.testImage;
  plan.firmwareChars =
      uint64_t(input.firmware.join(QStringLiteral("\r\n")).size()) + (input.firmware.isEmpty() ? 0 : 2);
  if (!UPD_CheckGeometry(plan.geometry, plan.part, plan.useFlushy, run) || !loadImage(input, plan, run) ||
      !guardsHold(plan, run) ||
      (plan.testImage && !UPD_TestImageAllowed(plan.options, QStringLiteral("FIRMWARE"), run)))
    return std::nullopt;
  const TFLUSHY_CAPA &capa = plan.geometry;
  for (uint32_t r = capa.bootRowFirst; r <= capa.bootRowLast; ++r)
    if (auto row = UPD_CutRow(plan.image, r, capa.rowAdr, int(plan.part.instPerRow)))
      plan.bootRows.push_back(std::move(*row));
  plan.applicationRows = BL_BuildRowList(plan.image, capa, {});
  if (plan.options.useExecutive && !FW_LoadExecutive(plan.part, plan.executiveRows, &plan.executiveProblem))
    plan.executiveRows.clear();
  return plan;
}

bool UPD_CheckGeometry(const TFLUSHY_CAPA &c, const TCHIP_DATA &part, bool service, TUpdateRun &run) {
  if (geometryHoldsTogether(c, part, service))
    return true;
  run.fail(UPD_E_GEOMETRY,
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

bool UPD_TestImageAllowed(const TUpdateOptions &options, const QString &what, TUpdateRun &run) {
  if (options.allowTestImages || SER().serIsSimulated())
    return true;
  const QString option = what == QStringLiteral("FIRMWARE") ? QStringLiteral("KORVANITE_FIRMWARE_HEX")
                                                            : QStringLiteral("KORVANITE_EXECUTIVE_HEX");
  run.fail(UPD_E_TEST_IMAGE,
           QStringLiteral("TEST %1 NOT FOR A REAL INSTRUMENT: build with -D%2=<the maker's HEX file>")
               .arg(what, option));
  return false;
}
