#pragma once
// The version record an executable carries, its short version text and the
// tool's name derived from the file name.
#include <QString>
#include <cstdint>

struct TVersionRecord {
  uint16_t major = 0;
  uint16_t minor = 0;
  uint16_t release = 0;
  uint16_t build = 0;
  uint32_t flags = 0; // 0x01 debug, 0x02 beta, 0x08 private, 0x20 special
  // The build carries a generated firmware or executive, not the maker's.
  static constexpr uint32_t TestImages = 0x100;
};

// The record is stored in the file as the text
// "KORVANITE-VERSION-RECORD:<major>.<minor>.<release>.<build>:<flags hex>;".
bool FIL_VersionInfo(const QString &path, TVersionRecord &record);
// This executable's record as the build made it: no file is read.
TVersionRecord SYS_OwnVersionRecord();
// "V01.05" with the flags' suffixes.
QString SYS_VersionText(const TVersionRecord &record);
// "(unknown)" when the file holds no record.
QString SYS_VersionText(const QString &path);
QString SYS_AppBaseName(const QString &path);
