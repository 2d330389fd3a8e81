/*
 * Reads a part in circuit and proves the resulting text against it before handing it out. The part
 * is first held with an answering executive, then its rows and configuration are collected, turned
 * into text, and that text is loaded again to get the ranges and CRCs compared with the part.
 * Failures are kept in the shared TUpdateRun, whose state decides whether the text survives. Once
 * the in-circuit phase has begun, control passes through the reset and restart at its end, whether
 * the read worked or not.
 */
#include "firmware/firmware_read.h"

#include "device/link_identity.h"
#include "firmware/executive_load.h"
#include "firmware/executive_path.h"
#include "firmware/firmware_read_codes.h"
#include "firmware/flash_service.h"
#include "firmware/image_crc_ranges.h"
#include "firmware/update_application_check.h"
#include "firmware/update_firmware.h"
#include "firmware/update_run.h"
#include "firmware/update_stages.h"
#include "foundation/job.h"
#include "icsp/pic_state.h"
#include "seriallink/ser_obj.h"

namespace {
constexpr int chipType = 2;

// The part in enhanced ICSP with an executive that answers.
bool holdWithExecutive(const TReadOptions &options, const TCHIP_DATA &part, const TFLUSHY_CAPA &capa,
                       TUpdateRun &run, TREAD_RESULT &result) {
  UPD_EnterIcsp();
  const TCHIP_CONNECTION chip = FW_ConnectChip(true);
  if (!chip.found) {
    run.takeIcspError();
    return false;
  }
  // The rows and registers read later come from the catalogue entry, so another part would be read
  // by the wrong layout.
  if (PIC().curChip.devID != part.devID) {
    run.fail(UPD_E_WRONG_PART, QStringLiteral("WRONG PART %1: the firmware layout is that of %2")
                                   .arg(PIC().curChip.name, part.name));
    return false;
  }
  if (chip.executive && PIC_Ok())
    return true;
  // Two cases end here: an executive was identified but an ICSP error stands, or there is none.
  // Both can be mended by loading one, if the options allow it.
  const QString why = chip.executive
                          ? QStringLiteral("its executive does not answer (%1)").arg(PIC_ErrorText())
                          : QStringLiteral("the part holds no programming executive");
  if (!options.loadExecutive) {
    run.fail(FW_E_NO_EXECUTIVE, QStringLiteral("NO EXECUTIVE: %1; plain ICSP would take hours to read the "
                                               "part, --load-executive writes the executive into executive "
                                               "memory first")
                                    .arg(why));
    return false;
  }
  JOB_Log(why);
  // An executive that was identified but fails to answer calls for a new ICSP entry before the
  // load; without one, the entry made at the top still serves.
  if (chip.executive)
    UPD_EnterIcsp();
  // Cleared only after why has taken the error's text, so that the old error is not mistaken for
  // one of the load.
  PIC_ClearError();
  result.executiveLoaded = FW_LoadExecutiveForRead(part, capa, options.allowTestImages, run);
  return result.executiveLoaded;
}

// Every range with data in the file, and the configuration bytes, against
// the part once more: the file is read back as the update reads it.
bool fileMatchesPart(const TFIRMWARE_INFO &info, TUpdateRun &run) {
  for (const TCrcRange &range : info.ranges) {
    if (!FW_ReadGoOn(run))
      return false;
    // No CRC at all is a failed read (741), a CRC that differs a failed check (742); the caller
    // can tell a lost connection from wrong content.
    const std::optional<uint16_t> crc = UPD_PartCrc(range);
    if (!crc) {
      run.fail(FW_E_READ, QStringLiteral("READ FAILED CRC ") + UPD_RangeText(range) + QStringLiteral(": ") +
                              PIC_ErrorText());
      return false;
    }
    // Recorded before the comparison, so the progress also shows the pair that failed.
    run.progress().crcs.push_back({UPD_RangeText(range), *crc, range.expected});
    if (*crc != range.expected) {
      run.fail(FW_E_READ_CHECK, QStringLiteral("READ CHECK FAILED %1 part=0x%2 file=0x%3")
                                    .arg(UPD_RangeText(range), PIC_Hex(*crc, 4), PIC_Hex(range.expected, 4)));
      return false;
    }
  }
  const TConfigCompare config = UPD_CompareConfig(info.configBytes);
  // Registers that cannot be read count as a failed check as well; the message then holds the ICSP
  // error in place of the difference.
  if (!config.read || !config.difference.isEmpty()) {
    run.fail(FW_E_READ_CHECK, QStringLiteral("READ CHECK FAILED configuration ") +
                                  (config.read ? config.difference : PIC_ErrorText()));
    return false;
  }
  return true;
}

void readAndCheck(const TReadOptions &options, const TCHIP_DATA &part, const TFLUSHY_CAPA &capa,
                  TUpdateRun &run, TREAD_RESULT &result) {
  TFirmwareContent content;
  // The chain stops at the first step that fails, and executive memory comes last and only on
  // request. The content is then incomplete, so no text is made of it.
  const bool read = FW_ReadPartRows(0, capa.rowCount, capa, content, result.tally, run) &&
                    FW_ReadPartConfig(part, content, run) &&
                    (!options.withExecutive ||
                     FW_ReadPartRows(capa.execRowFirst, part.execRows, capa, content, result.tally, run));
  if (!read)
    return;
  const QStringList lines = FW_ContentHex(content, capa.rowAdr, part.confAddr);
  // The ranges come from the finished text, not from content, so a mistake made while writing or
  // loading the HEX lines shows up in the comparison too.
  TFIRMWARE_INFO info = FW_DescribeFirmware(lines);
  if (info.readerCode != 0) {
    run.fail(FW_E_READ_CHECK, QStringLiteral("READ CHECK FAILED: the file does not load (%1 %2)")
                                  .arg(info.readerCode)
                                  .arg(info.readerMessage));
    return;
  }
  JOB_Log(QStringLiteral("read %1 rows, %2 with data; %3 erased pages skipped by their CRC")
              .arg(result.tally.rowsRead)
              .arg(result.tally.rowsWithData)
              .arg(result.tally.pagesErased));
  if (!fileMatchesPart(info, run))
    return;
  JOB_Log(QStringLiteral("every range of the file checked against the part"));
  // Set only here, after the last check, so a failure above hands out no text.
  result.lines = lines;
  result.info = std::move(info);
}
} // namespace

void FW_ReadInstrument(const TReadOptions &options, TUpdateRun &run, TREAD_RESULT &result) {
  const TUpdInstrument instrument = UPD_ReadInstrument();
  const TDEVICE_INFO &identity = instrument.identity;
  // Taken before the first step that can fail, since the backup's file name and the restart check
  // below need them.
  result.deviceVersion = identity.vers;
  result.deviceSerial = instrument.serial;
  UPD_LogInstrument(instrument);
  // The last point where the instrument was not touched.
  if (!FW_ReadGoOn(run))
    return;
  const TCHIP_DATA &part = PIC_CatalogueEntry(chipType);
  TFLUSHY_CAPA capa;
  FLS_Defaults(chipType, capa);
  // The transfer clock is a running total, so the read's share is the difference: 5000 before and
  // 9000 after make 4000.
  const uint64_t transfers = PIC_TransferClock().transfers;
  run.enterPhase(TUpdPhase::InCircuit);
  if (holdWithExecutive(options, part, capa, run, result))
    readAndCheck(options, part, capa, run, result);
  result.transfers = PIC_TransferClock().transfers - transfers;
  // Comes before the restart is judged: an application that stays silent afterwards fails the run
  // but leaves the checked text in place.
  if (!run.ok())
    result.lines.clear();
  // From here on the steps run after a failure as well, because the part is still held in circuit
  // and has to be released by the reset.
  PIC_ClearError();
  SER().serPurge();
  UPD_ResetPulse();
  run.enterPhase(TUpdPhase::Finishing);
  // It ran its application before; it must again.
  if (!result.deviceVersion.isEmpty() && !UPD_AwaitApplication())
    run.fail(UPD_E_NO_APPLICATION, QStringLiteral("APPLICATION DOES NOT ANSWER after the read"));
}

TREAD_RESULT FW_ReadFirmware(const TReadOptions &options, TUpdateControl *control) {
  TREAD_RESULT result;
  UI_SetBusy(true);
  // Declared before run, which may refer to it, so that it outlives the run when the caller passes
  // no control.
  TUpdateControl ownControl;
  TUpdateRun run(control ? *control : ownControl, options.debug);
  PIC_ClearError();
  JOB_Log(QStringLiteral("read the firmware into a file, program memory not written"));
  FW_ReadInstrument(options, run, result);
  result.ok = run.ok();
  result.code = run.code();
  result.message = run.text();
  JOB_Log(result.ok ? QStringLiteral("READ COMPLETE")
                    : QStringLiteral("READ FAILED (E%1)=<%2>").arg(result.code).arg(result.message));
  SND_Play(result.ok ? SND_UpdateSuccess : SND_UpdateFailure);
  UI_SetBusy(false);
  return result;
}
