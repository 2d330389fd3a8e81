#pragma once
// Program memory read through the running programming executive: a page
// whose CRC is an erased page's is not read, the others row by row (READP),
// rows that read erased left out; the configuration bytes after. The part
// must be in enhanced ICSP with its executive answering.
#include "firmware/firmware_content.h"
#include "firmware/update_state.h"

class TUpdateRun;
struct TCHIP_DATA;

// What a read cost and found, for its summary.
struct TReadTally {
  int pagesErased = 0; // skipped by their CRC
  int rowsRead = 0;
  int rowsWithData = 0;
};

// Where a read may stop: a request that came in since the last wait is
// taken first. False once the run holds an error.
bool FW_ReadGoOn(TUpdateRun &run);
// Rows firstRow .. firstRow + rowCount - 1, whole pages of capa's
// geometry, into content. False with the run's error.
bool FW_ReadPartRows(uint32_t firstRow, uint32_t rowCount, const TFLUSHY_CAPA &capa,
                     TFirmwareContent &content, TReadTally &tally, TUpdateRun &run);
bool FW_ReadPartConfig(const TCHIP_DATA &part, TFirmwareContent &content, TUpdateRun &run);
