#pragma once
// The dictionary IDs the tool asks for.
#include <cstdint>

enum TDICT_ID : uint32_t {
  DICT_FileMenu = 0x100,
  DICT_FileQuit = 0x106,
  DICT_LanguageMenu = 0x200,
  DICT_LanguageText = 0x201,
  DICT_LanguageID = 0x202,
  DICT_LanguageStar = 0x203,
  DICT_LanguageAbout = 0x204,
  DICT_HelpMenu = 0x300,
  DICT_HelpAbout = 0x301,
  DICT_HelpOpenLogFile = 0x303,
  DICT_HelpOpenTempFolder = 0x304,
  DICT_HelpZapTempFile = 0x305,
  DICT_DatasetMenu = 0x400,
  DICT_DatasetExport = 0x401,
  DICT_DatasetImportSensor = 0x402,
  DICT_DatasetImportSetup = 0x403,
  DICT_ButtonOk = 0x30010,
  DICT_ButtonCancel = 0x30011,
  DICT_ButtonYes = 0x30012,
  DICT_ButtonNo = 0x30013,
  DICT_ButtonAbort = 0x30014,
  DICT_CaptionInformation = 0x30015,
  DICT_CaptionConfirmation = 0x30016,
  DICT_CaptionWarning = 0x30017,
  DICT_CaptionError = 0x30018,
  DICT_SelectFileTitle = 0x30019,
  DICT_SelectFileLabel = 0x3001A,
};
