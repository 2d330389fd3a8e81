#pragma once
// The switch from plain ICSP to the programming executive that plain ICSP
// has just written: it has to start and answer the version its image
// carries before any row goes through it.
#include "firmware/update_rows.h"

#include <QString>

class TUpdateRun;

// "V3.1": the version word the image keeps beside its application ID;
// empty when the rows do not hold it.
QString FW_ExecutiveImageVersion(const TUpdateRows &executive, uint32_t rowAdr);
// Enhanced ICSP entry and QVER. False, with 809 in the update's error,
// when the executive does not answer or answers another version.
bool FW_StartWrittenExecutive(const TUpdateRows &executive, uint32_t rowAdr, TUpdateRun &run);
