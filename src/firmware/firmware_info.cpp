/*
 * Loads a firmware text into an image of the part's address space and describes what it finds
 * there. A parallel mask tells bytes the text supplied from the erased filling, and the row
 * counts, ranges and configuration bytes rest on it. The update's verdict is a separate step that
 * starts again from the text and makes a real plan, so either function can be called without the
 * other.
 */
#include "firmware/firmware_info.h"

#include "device/link_identity.h"
#include "firmware/firmware_signature.h"
#include "firmware/flash_service.h"
#include "firmware/update_plan.h"
#include "firmware/update_run.h"
#include "hexfile/hex_reader.h"
#include "icsp/chip_catalogue.h"
#include "icsp/pic_crc.h"

#include <algorithm>

namespace {
constexpr int chipType = 2;
constexpr uint32_t imageSize = 0x2100000;
constexpr uint32_t gotoOpcode = 0x04;

// Both arrays are indexed by HEX address, twice the program address. The image starts as erased
// memory and the mask as zero, so a nonzero mask byte marks one the text gave, even where its
// value is 0xFF.
struct TLoaded {
  QByteArray image = QByteArray(imageSize, char(0xFF));
  QByteArray mask = QByteArray(imageSize, char(0));
  uint32_t stored = 0;
};

bool rowHasData(const QByteArray &mask, uint32_t row, uint32_t rowAdr) {
  const char *begin = mask.constData() + 2 * row * rowAdr;
  return std::any_of(begin, begin + 2 * rowAdr, [](char c) { return c != 0; });
}

uint32_t wordAt(const QByteArray &image, uint32_t address) {
  const auto at = qsizetype(2 * address);
  return uint8_t(image[at]) | uint32_t(uint8_t(image[at + 1])) << 8 | uint32_t(uint8_t(image[at + 2])) << 16;
}

// Runs of consecutive rows with data in rows first .. first + count - 1.
void addRanges(const TLoaded &loaded, uint32_t first, uint32_t count, uint32_t rowAdr, TFIRMWARE_INFO &info,
               int &rowsWithData) {
  for (uint32_t row = first; row < first + count; ++row) {
    if (!rowHasData(loaded.mask, row, rowAdr))
      continue;
    ++rowsWithData;
    std::vector<TCrcRange> &ranges = info.ranges;
    // A range counts instructions, two addresses each: one at 0 with 64 of them ends at 128, so
    // row 1 of 128 addresses extends it, while row 2 would begin a new range.
    if (!ranges.empty() && ranges.back().address + 2 * ranges.back().count == row * rowAdr) {
      ranges.back().count += rowAdr / 2;
      ++ranges.back().rows;
    } else {
      ranges.push_back({row * rowAdr, rowAdr / 2, 0, 1});
    }
  }
}

void describeLayout(const TLoaded &loaded, const TCHIP_DATA &part, const TFLUSHY_CAPA &capa,
                    TFIRMWARE_INFO &info) {
  const TFW_SIGNATURE signature = FW_ScanSignature(loaded.image, loaded.stored);
  info.version = signature.version;
  info.sid = signature.sid;
  TDEVICE_INFO sid;
  sid.sid = info.sid;
  DEV_SplitSid(sid);
  info.built = DEV_StampToDateTime(sid.stamp);
  addRanges(loaded, 0, capa.rowCount, capa.rowAdr, info, info.rows);
  addRanges(loaded, capa.execRowFirst, part.execRows, capa.rowAdr, info, info.executiveRows);
  // The CRCs wait until both passes are done, because a range can still grow while rows are being
  // added.
  for (TCrcRange &range : info.ranges)
    range.expected = PIC_ImageCrc(loaded.image, 0, range.address, range.count);
  info.bootRowsTotal = int(capa.bootRowLast - capa.bootRowFirst + 1);
  for (uint32_t row = capa.bootRowFirst; row <= capa.bootRowLast; ++row)
    info.bootRows += rowHasData(loaded.mask, row, capa.rowAdr) ? 1 : 0;
  const uint32_t first = wordAt(loaded.image, 0);
  info.resetVectorIsGoto = loaded.mask[0] != 0 && first >> 16 == gotoOpcode;
  // GOTO keeps the low 16 bits of its target in the first word and the upper 7 in the second:
  // 0x040400 and 0x000001 give 0x10400. The value is worked out for other opcodes too, so it means
  // something only with resetVectorIsGoto.
  info.resetTarget = (first & 0xFFFE) | (wordAt(loaded.image, 2) & 0x7F) << 16;
  // Stops at the first register the text leaves out, so the bytes stay gapless and index k is
  // always register k; registers after a gap are not reported.
  for (uint32_t k = 0; k < part.confRegs && loaded.mask[qsizetype(2 * (part.confAddr + 2 * k))] != 0; ++k)
    info.configBytes.append(loaded.image[qsizetype(2 * (part.confAddr + 2 * k))]);
}

} // namespace

void FW_AskTheUpdate(const QStringList &lines, TFIRMWARE_INFO &info) {
  const TCHIP_DATA &part = PIC_CatalogueEntry(chipType);
  TFLUSHY_CAPA capa;
  FLS_Defaults(chipType, capa);
  TPlanInput input;
  input.options = UPD_ReadOptions();
  input.part = part;
  input.geometry = capa;
  input.firmware = lines;
  TUpdateControl control;
  TUpdateRun run(control, false);
  const std::optional<TUpdatePlan> plan = UPD_MakePlan(input, run);
  info.updateCode = run.code();
  info.updateMessage = run.text();
  // Appended, not replaced: asking twice with the same info would list the range twice. Without a
  // plan the list stays as it was and the code and message carry the refusal.
  if (plan)
    info.updateCrcs.push_back(UPD_ApplicationRange(*plan));
}

TFIRMWARE_INFO FW_DescribeFirmware(const QStringList &lines) {
  TFIRMWARE_INFO info;
  const TCHIP_DATA &part = PIC_CatalogueEntry(chipType);
  TFLUSHY_CAPA capa;
  FLS_Defaults(chipType, capa);
  TLoaded loaded;
  uint32_t aLo = 0, aHi = 0;
  info.readerCode = hLoadFromTSLHex(lines, loaded.image, &loaded.mask, 0, imageSize, 0, imageSize - 1,
                                    loaded.stored, aLo, aHi, false);
  // After a reader error the image may be half filled, so the layout is not described and the
  // other fields keep their defaults.
  if (info.readerCode != 0)
    info.readerMessage = hErrorObject().msg;
  else
    describeLayout(loaded, part, capa, info);
  return info;
}
