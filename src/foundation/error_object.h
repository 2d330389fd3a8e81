#pragma once
// The error record of an operation: it keeps the first error; what counts
// later errors is up to the owner.
#include <QString>
#include <cstdint>

struct TERROR_OBJECT {
  int32_t cnt = 0;
  int32_t cod = 0; // 0: no error
  QString msg;
};
