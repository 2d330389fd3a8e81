#include "app/window_texts.h"

#include "dictionary/dictionary.h"

namespace {
struct TDefault {
  TWindowText id;
  const char *text;
};
const TDefault defaults[] = {
    {WIN_Abort, "ABORT"},
    {WIN_Ok, "OK"},
    {WIN_Stopping, "STOPPING\u2026"},
    {WIN_Upgrade, "UPGRADE"},
    {WIN_Downgrade, "DOWNGRADE"},
    {WIN_Update, "UPDATE"},
    {WIN_Flash, "FLASH"},
    {WIN_TestImage, "TEST IMAGE"},
    {WIN_NoDevice, "no device"},
    {WIN_StageErase, "erase"},
    {WIN_StageBootArea, "boot area"},
    {WIN_StageRows, "rows"},
    {WIN_StageConfiguration, "configuration"},
    {WIN_StageVerify, "verify"},
    {WIN_StageInCircuit, "in circuit"},
    {WIN_StageApplication, "application"},
    {WIN_Seconds, "%1 s"},
    {WIN_MinutesSeconds, "%1 min %2 s"},
    {WIN_Close, "Close"},
    {WIN_AboutVersion, "Version %1"},
    {WIN_AboutMaker, "Korvanite service tools"},
    {WIN_AboutInstruments, "for TMV-480Z instruments"},
    {WIN_HintNoAdapter, "No USB adapter found.\nPlug in the instrument's adapter."},
    {WIN_HintNoFirmware, "The instrument's firmware does not answer.\nIf it is switched on, press FLASH to "
                         "write the firmware."},
    {WIN_MenuNoAdapter, "No USB adapter found"},
    {WIN_MenuNoAnswer, "The instrument does not answer"},
};

// The words the core puts on the panel, by the text it uses.
struct TCoreWord {
  const char *core;
  TWindowText id;
};
const TCoreWord updateWords[] = {
    {"UPGRADE", WIN_Upgrade}, {"DOWNGRADE", WIN_Downgrade},  {"UPDATE", WIN_Update},
    {"FLASH", WIN_Flash},     {"TEST IMAGE", WIN_TestImage},
};
} // namespace

QString WIN_Text(TWindowText id) {
  for (const TDefault &d : defaults)
    if (d.id == id)
      return DICT_Text(id, QString::fromUtf8(d.text));
  return DICT_Text(id, QString());
}

QString WIN_UpdateCaption(const QString &caption) {
  const qsizetype lineEnd = caption.indexOf(u'\r');
  const QString word = caption.left(lineEnd);
  for (const TCoreWord &w : updateWords)
    if (word == QLatin1String(w.core))
      return WIN_Text(w.id) + (lineEnd < 0 ? QString() : caption.mid(lineEnd));
  return caption;
}

QString WIN_DeviceLabel(const QString &label) {
  return label == QLatin1String("no device") ? WIN_Text(WIN_NoDevice) : label;
}

QString WIN_StageName(const TUpdProgress &run) {
  switch (run.phase) {
  case TUpdPhase::Preparing: return {};
  case TUpdPhase::Finishing: return WIN_Text(WIN_StageVerify);
  case TUpdPhase::LiveBootArea:
  case TUpdPhase::InCircuit:
  case TUpdPhase::BootLoader: break;
  }
  switch (run.stage) {
  case TUpdStage::Erase: return WIN_Text(WIN_StageErase);
  case TUpdStage::BootArea: return WIN_Text(WIN_StageBootArea);
  case TUpdStage::Rows: return WIN_Text(WIN_StageRows);
  case TUpdStage::Configuration: return WIN_Text(WIN_StageConfiguration);
  case TUpdStage::Verify: return WIN_Text(WIN_StageVerify);
  case TUpdStage::None: break;
  }
  switch (run.phase) {
  case TUpdPhase::LiveBootArea: return WIN_Text(WIN_StageBootArea);
  case TUpdPhase::InCircuit: return WIN_Text(WIN_StageInCircuit);
  default: return WIN_Text(WIN_StageApplication);
  }
}

QString WIN_DurationText(uint64_t ms) {
  const uint64_t s = (ms + 500) / 1000;
  if (s < 60)
    return WIN_Text(WIN_Seconds).arg(s);
  return WIN_Text(WIN_MinutesSeconds).arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}
