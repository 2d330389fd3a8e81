#pragma once
// The programming executive written into a part that lacks it, by plain
// ICSP into executive memory only, for a job that reads: program memory
// and the configuration bytes are not touched. Then the executive must
// answer its image's version.
struct TCHIP_DATA;
struct TFLUSHY_CAPA;
class TUpdateRun;

// The part in plain ICSP, identified. allowTestImages: a stand-in
// executive may go into a real instrument. False with the run's error.
bool FW_LoadExecutiveForRead(const TCHIP_DATA &part, const TFLUSHY_CAPA &capa, bool allowTestImages,
                             TUpdateRun &run);
