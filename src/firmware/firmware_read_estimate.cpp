/*
 * Estimates the transfers a read will take from an image of the firmware, following the read's own
 * course: a CRC for each page, the rows of pages that hold data, and another CRC for each run of
 * data rows in the final check.
 */
#include "firmware/firmware_read_estimate.h"

#include "firmware/update_estimate.h"

#include <algorithm>

namespace {
// Entry, identification, the executive's version and the configuration
// bytes read twice; one CRCP and its answer.
constexpr uint64_t entry = 2000, crc = 330;

// A row past the end of the image counts as erased, and one cut off by it is judged by the bytes
// that are there.
bool rowHasData(const QByteArray &image, uint32_t row, uint32_t rowAdr) {
  const qsizetype from = qsizetype(2 * row * rowAdr);
  if (from >= image.size())
    return false;
  const char *begin = image.constData() + from;
  const char *end = begin + std::min<qsizetype>(2 * rowAdr, image.size() - from);
  return std::any_of(begin, end, [](char b) { return b != char(0xFF); });
}
} // namespace

uint64_t FW_ReadTransfers(const QByteArray &image, const TFLUSHY_CAPA &capa) {
  // At least 1, or the page loop below would never advance.
  const uint32_t rowsPerPage = std::max<uint32_t>(capa.rowsPerPage, 1);
  const TUpdateRow row{0, QByteArray(qsizetype(capa.rowBytes), char(0))};
  uint64_t transfers = entry;
  bool lastHadData = false;
  for (uint32_t first = 0; first < capa.rowCount; first += rowsPerPage) {
    transfers += crc;
    bool pageHasData = false;
    for (uint32_t r = first; r < first + rowsPerPage; ++r) {
      const bool data = rowHasData(image, r, capa.rowAdr);
      // lastHadData carries over from page to page, so a run that crosses a boundary is charged
      // once: rows 0 to 2 and row 4 with data make two ranges, 660 transfers.
      transfers += data && !lastHadData ? crc : 0; // a range begins
      lastHadData = data;
      pageHasData = pageHasData || data;
    }
    // One row with data charges the whole page: with 8 rows a page, 8 row reads.
    if (pageHasData)
      transfers += rowsPerPage * UPD_RowReadTransfers(row, true);
  }
  return transfers;
}
