/*
 * Switches from plain ICSP to the executive just written to the part, and goes on only when the
 * version it answers equals the one in its image's rows. Those rows must be cut with the same
 * rowAdr that is passed here.
 */
#include "firmware/executive_start.h"

#include "firmware/update_run.h"
#include "foundation/job.h"
#include "icsp/pic_operations.h"
#include "icsp/pic_state.h"

namespace {
// Microchip's executive keeps its version in the word after its
// application ID (0x800FF0).
constexpr uint32_t execVersionAddress = 0x800FF2;
} // namespace

QString FW_ExecutiveImageVersion(const TUpdateRows &executive, uint32_t rowAdr) {
  if (rowAdr == 0)
    return {};
  const uint32_t row = execVersionAddress / rowAdr;
  // With 128 addresses a row, 0x800FF2 lies in row 0x1001F, which starts at 0x800F80; the 0x72
  // addresses left over give word 57, at two addresses an instruction.
  const size_t at = (execVersionAddress - row * rowAdr) / 2;
  for (const TUpdateRow &r : executive) {
    const std::vector<uint32_t> words = r.row == row ? PIC_UnpackRow(r.packed) : std::vector<uint32_t>{};
    if (at < words.size())
      return PIC_ExecVersionText(uint8_t(words[at]));
  }
  return {};
}

bool FW_StartWrittenExecutive(const TUpdateRows &executive, uint32_t rowAdr, TUpdateRun &run) {
  const QString carried = FW_ExecutiveImageVersion(executive, rowAdr);
  PIC_EnterEicsp();
  const QString answered = PIC_ExecVersion();
  if (!PIC_Ok()) {
    run.fail(UPD_E_EXECUTIVE,
             QStringLiteral("EXECUTIVE NOT ANSWERING after its ICSP write: ") + PIC_ErrorText());
    return false;
  }
  // An image without the version word leaves carried empty, so an executive that answers a version
  // is refused then too.
  if (answered != carried) {
    run.fail(UPD_E_EXECUTIVE,
             QStringLiteral("EXECUTIVE ANSWERS %1, its image carries %2").arg(answered, carried));
    return false;
  }
  JOB_Log(QStringLiteral("EXECUTIVE=<%1> the rest through the executive").arg(answered));
  return true;
}
