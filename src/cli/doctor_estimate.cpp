#include "cli/doctor_estimate.h"

#include "firmware/boot_loader_transfer.h"
#include "firmware/executive_path.h"
#include "firmware/firmware_read_estimate.h"
#include "firmware/firmware_resource.h"
#include "firmware/flash_service.h"
#include "firmware/update_estimate.h"
#include "foundation/resources.h"
#include "hexfile/hex_reader.h"
#include "icsp/chip_catalogue.h"

namespace {
// The instrument's part and its boot loader's geometry.
constexpr int chipType = 2;
// HEX byte addresses up to the end of the configuration registers.
constexpr uint32_t imageBytes = 0x2100000;
// The image check after a live update: enhanced ICSP entry, the
// executive's version, its CRC of the application and the configuration
// bytes read back, as bench_update counts it.
constexpr uint64_t imageCheckTransfers = 1500;

TModeEstimate estimate(const QString &mode, uint64_t transfers, double msPerTransfer) {
  return {mode, transfers, double(transfers) * msPerTransfer / 1000.0};
}
} // namespace

std::vector<TModeEstimate> CLI_InCircuitEstimates(double msPerTransfer, QString &why) {
  FW_InitResources();
  QStringList lines;
  QByteArray image(imageBytes, char(0xFF));
  uint32_t bytes = 0, low = 0, high = 0;
  if (!RES_LoadText(QStringLiteral("FIRMWARE"), &lines) ||
      hLoadFromTSLHex(lines, image, nullptr, 0, imageBytes, 0, imageBytes - 1, bytes, low, high, false) !=
          0) {
    why = QStringLiteral("the firmware the tool carries does not load");
    return {};
  }
  const TCHIP_DATA &part = PIC_CatalogueEntry(chipType);
  TUpdateRows executive;
  if (!FW_LoadExecutive(part, executive)) {
    why = QStringLiteral("no programming executive at hand (see the log)");
    return {};
  }
  TUpdatePlan plan;
  FLS_Defaults(chipType, plan.geometry);
  const TFLUSHY_CAPA &capa = plan.geometry;
  for (uint32_t r = capa.bootRowFirst; r <= capa.bootRowLast; ++r)
    if (auto row = UPD_CutRow(image, r, capa.rowAdr, int(part.instPerRow)))
      plan.bootRows.push_back(std::move(*row));
  plan.executiveRows = executive;
  TUpdWorkload work;
  work.execRowFirst = capa.execRowFirst;
  work.configBytes = int(part.confRegs);
  work.loaderRows = 0; // the serial link's share is no adapter transfer
  work.recovery = true;
  work.rows = FW_ChipRowList(plan, false);
  const uint64_t recovery = UPD_InCircuitTransfers(work);
  work.recovery = false;
  work.rows = FW_ChipRowList(plan, true);
  const uint64_t prime = UPD_InCircuitTransfers(work);
  return {estimate(QStringLiteral("RECOVERY"), recovery, msPerTransfer),
          estimate(QStringLiteral("PRIME"), prime, msPerTransfer),
          estimate(QStringLiteral("IMAGE CHECK"), imageCheckTransfers, msPerTransfer),
          estimate(QStringLiteral("READ"), FW_ReadTransfers(image, capa), msPerTransfer)};
}
