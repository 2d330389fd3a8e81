#include "device/link_supervisor.h"

#include "device/display_render.h"
#include "device/frame_codes.h"
#include "device/frame_protocol.h"
#include "device/panel_colours.h"
#include "device/panel_exchange.h"
#include "device/panel_state.h"
#include "device/parameter_format.h"
#include "foundation/facts.h"
#include "foundation/job.h"
#include "foundation/log.h"
#include "foundation/settings.h"
#include "foundation/shell.h"
#include "foundation/strings.h"
#include "seriallink/cbus_pin_map.h"
#include "seriallink/port_filter.h"
#include "seriallink/ser_obj.h"

#include <QStringList>

namespace {
constexpr int32_t linkBaud = 500000;
const QString instrumentAdapter = QStringLiteral("TMV-480Z");

struct TLinkState {
  TLinkMonitor port;
  TLinkMonitor device;
  QString configuredDevice;
  TLinkFirmwareHooks firmware;
};

TLinkState &link() {
  static TLinkState state;
  return state;
}

int chooseByDescription(const QStringList &ports) {
  for (int i = 0; i < ports.size(); ++i) {
    const QString entry = ports[i].toUpper();
    if (!entry.contains(QStringLiteral("USB:[")))
      continue;
    // Only the bare description matches: a COM suffix makes it another text.
    const QString description = STR_RemoveSpaces(entry.mid(entry.indexOf(u']') + 1));
    if (description == instrumentAdapter)
      return i;
  }
  return 0;
}

bool portFound() {
  PANEL().updateEnabled = SER().serValid();
  LINK_ShowState();
  return SER().serValid();
}

void portLost() {
  PANEL().updateEnabled = false;
  LinkMonitor_Update(link().device, false);
  PANEL().sysLed = PANEL_Silver;
  UI_PortLost();
  LINK_ShowState();
}

void linkCheck() {
  if (UI_Busy())
    return;
  DEV_Command(DEV_LinkCheckCode, 0, {});
  LinkMonitor_Update(link().device, DEV().lastResult == DEV_OK);
}

void deviceLost() {
  TPanelState &panel = PANEL();
  panel.display = DSP_BlankImage();
  for (QString *text : {&panel.devType, &panel.devSer, &panel.devVer, &panel.devPcb, &panel.devPrj,
                        &panel.devPrd, &panel.devOpt, &panel.devHrs, &panel.devVerHint})
    text->clear();
  // Nothing answers for the LED and keys either: what the last screen
  // showed of them is no longer true.
  panel.sysLed = PANEL_Silver;
  panel.keys = {};
  PRM_ClearTextCache();
  if (link().firmware.updateCaption)
    panel.updateCaption = link().firmware.updateCaption(QStringLiteral("FLASH"));
  panel.updateColour = QColor();
  LINK_ShowState();
}

void treatDeviceAbsent() { LinkMonitor_Update(link().device, false); }
} // namespace

void LINK_Initialize(const TLinkFirmwareHooks &hooks) {
  link().firmware = hooks;
  LinkMonitor_Init(link().port, hooks.selectEmbedded, portLost, portFound, {}, linkCheck);
  LinkMonitor_Init(link().device, {}, deviceLost, hooks.checkDevice, {}, PANEL_Exchange);
  UI_SetBusyStartHook(treatDeviceAbsent);
}

void LINK_Supervise() {
  // A job owns the port: no other is opened under it.
  if (link().port.state == LINK_Absent && !UI_Busy())
    LINK_ChoosePort();
  LinkMonitor_Update(link().port, SER().serValid());
}

void LINK_ChoosePort() {
  QStringList ports;
  SER().serQueryPorts(ports, link().configuredDevice, SER_AllUsbAdapters, QString());
  const int last = int(ports.size()) - 1;
  int index = Clamp(SER().serInterfaceNameToIndex(link().configuredDevice, ports), 0, last);
  if (index == 0)
    index = chooseByDescription(ports);
  LINK_Connect(ports.value(Clamp(index, 0, last)));
}

bool LINK_Connect(const QString &device) {
  TSerObj &port = SER();
  const bool opened = port.serOpen(device, 0, linkBaud, 8, 1, 0, DEV_LinkReadTimeoutMs, 1, 1);
  QString current;
  if (opened) {
    current = port.serGetCurrentDevice();
    if (SYS_Facts().Devl)
      LOG_Write("connectDevice=<" + current + ">");
    port.serPurge();
    const int32_t latency = STR_ToInt(INI_ReadValue(SYS_Facts().AppSettings, QStringLiteral("Interface"),
                                                    QStringLiteral("UsbLatency"), QStringLiteral("2")));
    if (latency > 0)
      port.serSetUsbLatency(latency);
    LOG_Write("PortType=" + QString::number(port.serGetPortType()));
  }
  link().configuredDevice = current;
  return opened;
}

void LINK_Disconnect() {
  TSerObj &port = SER();
  port.serSetRTS(true);
  port.serSetDTR(true);
  port.serSetCBus(CBUS_AllInputs);
  port.serClose();
}

void LINK_ShowState() {
  const bool portPresent = link().port.state == LINK_Present;
  const bool devicePresent = link().device.state == LINK_Present;
  TPanelState &panel = PANEL();
  if (portPresent) {
    panel.deviceLabel = STR_Between(SER().serGetCurrentDevice(), QStringLiteral("["), QStringLiteral("]"));
    panel.deviceColour = devicePresent ? PANEL_Lime : PANEL_Yellow;
  } else {
    panel.deviceLabel = devicePresent ? QStringLiteral("?") : QStringLiteral("no device");
    panel.deviceColour = devicePresent ? PANEL_Orange : PANEL_Red;
  }
  panel.captionsVisible = portPresent && devicePresent;
  panel.updateAreaVisible = portPresent;
  panel.pwrLed = portPresent ? PANEL_Lime : PANEL_Silver;
  SHELL().panelChanged();
}

void LINK_VersionLabelClicked() {
  const QString hint = PANEL().devVerHint;
  if (!hint.isEmpty())
    SHELL().infoBox(hint);
}

void LINK_SetConfiguredDevice(const QString &name) { link().configuredDevice = name; }

void LINK_LoadConfiguredDevice(const QString &settingsFile) {
  link().configuredDevice =
      INI_ReadValue(settingsFile, QStringLiteral("Config"), QStringLiteral("Device"), QString());
}
QString LINK_ConfiguredDevice() { return link().configuredDevice; }

TLinkMonitor &LINK_PortMonitor() { return link().port; }
TLinkMonitor &LINK_DeviceMonitor() { return link().device; }

void LINK_ResetForTests() {
  link() = TLinkState{};
  UI_SetBusyStartHook(nullptr);
}
