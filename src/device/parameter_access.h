#pragma once
// The instrument's parameter list over the frame protocol: count,
// descriptors, and single values by ID code. Failed exchanges read as 0,
// all-zero descriptors and false; DEV().lastResult tells them apart.
#include "device/parameter_data.h"

#include <QByteArray>
#include <cstdint>

int PRM_Count();
// The caller checks that cod of the result is the code it asked for.
TPRM_DATA PRM_ReadByCode(int code);
// Descriptors from index first on, as many as fit into one reply (at most
// count), back to back for PRM_ParseDescriptor; empty when the request failed.
QByteArray PRM_ReadDescriptors(int first, int count);
int32_t PRM_ReadValue(int code);
// True when the instrument echoes the value as stored.
bool PRM_WriteValue(int code, int32_t value, bool flag);
// Tells the instrument that a dataset import has ended; false when it did
// not answer.
bool PRM_EndImport();
