#include "firmware/image_crc_ranges.h"

#include "icsp/pic_crc.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"

#include <algorithm>

namespace {
constexpr uint32_t configMask = 0xFF;
}

TCrcRange UPD_RowsRange(const TUpdatePlan &plan, uint32_t first, uint32_t rows) {
  const uint32_t rowAdr = plan.geometry.rowAdr;
  const uint32_t address = first * rowAdr;
  const uint32_t count = rows * rowAdr / 2;
  return {address, count, PIC_ImageCrc(plan.image, 0, address, count), int(rows)};
}

TCrcRange UPD_ApplicationRange(const TUpdatePlan &plan) {
  return UPD_RowsRange(plan, 0, plan.lastUsedAddress / 2 / plan.geometry.rowAdr + 1);
}

TCrcRange UPD_ExecutiveRange(const TUpdateRows &rows, const TFLUSHY_CAPA &capa) {
  const auto [low, high] = std::minmax_element(rows.begin(), rows.end(),
                                               [](const auto &a, const auto &b) { return a.row < b.row; });
  const uint32_t first = low->row;
  const uint32_t span = high->row - first + 1;
  QByteArray packed(qsizetype(span * capa.rowBytes), char(0xFF));
  for (const TUpdateRow &row : rows)
    packed.replace(qsizetype((row.row - first) * capa.rowBytes), row.packed.size(), row.packed);
  return {first * capa.rowAdr, span * capa.rowAdr / 2, PIC_CrcCcitt(packed), int(span)};
}

QString UPD_RangeText(const TCrcRange &range) {
  return QStringLiteral("0x%1-0x%2")
      .arg(PIC_Hex(range.address, 6), PIC_Hex(range.address + 2 * range.count - 2, 6));
}

std::optional<uint16_t> UPD_PartCrc(const TCrcRange &range) {
  uint16_t crc = 0;
  if (!PIC_ExecCrc(range.address, range.count, crc))
    return std::nullopt;
  return crc;
}

TConfigCompare UPD_CompareConfig(const QByteArray &bytes) {
  TConfigCompare result;
  const qsizetype count = std::min<qsizetype>(bytes.size(), qsizetype(PIC().curChip.confRegs));
  if (count == 0) {
    result.read = true;
    return result;
  }
  const std::vector<uint32_t> read = PIC_ExecReadCode(PIC().curChip.confAddr, int(count));
  if (read.size() != size_t(count))
    return result;
  result.read = true;
  for (qsizetype i = 0; i < count; ++i)
    if ((read[size_t(i)] & configMask) != uint8_t(bytes[i])) {
      result.difference = QStringLiteral("0x%1 part=0x%2 image=0x%3")
                              .arg(PIC_Hex(PIC().curChip.confAddr + 2 * uint32_t(i), 6),
                                   PIC_Hex(read[size_t(i)] & configMask, 2), PIC_Hex(uint8_t(bytes[i]), 2));
      break;
    }
  return result;
}
