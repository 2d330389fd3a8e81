// The vendor's library, audio, the folders, the configured port and the
// latency timer.
#include "doctor/doctor_parts.h"

#include "foundation/settings.h"
#include "foundation/strings.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int fastLatencyMs = 2;

// An existing folder this user may write to, or one that can be created.
bool folderWritable(const QString &folder) {
  QFileInfo info(folder);
  while (!info.exists()) {
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath())
      return false;
    info = QFileInfo(parent);
  }
  return info.isDir() && info.isWritable();
}

QString settingsFix(const TDoctorEnvironment &env, const QString &line) {
  return QStringLiteral("set %1 in %2").arg(line, env.settingsFile);
}
} // namespace

TDoctorCheck DOC_CheckD2xx(const TDoctorEnvironment &env) {
  TDoctorCheck check;
  check.name = QStringLiteral("D2XX library");
  QString found;
  for (const QString &path : env.d2xxPaths)
    if (found.isEmpty() && QFileInfo::exists(path))
      found = path;
  if (env.backends.contains(QStringLiteral("D2XX"))) {
    check.finding = QStringLiteral("loaded from ") + found;
  } else if (!found.isEmpty()) {
    check.level = TCheckLevel::Warn;
    check.finding =
        found + QStringLiteral(" is not loaded: it is not root's alone or lacks a driver function "
                               "(optional: libftdi1 reaches the adapters)");
    check.fix = QStringLiteral("sudo chown root:root %1 && sudo chmod 644 %1").arg(found);
  } else {
    check.finding = QStringLiteral("not installed (optional: libftdi1 reaches the adapters)");
  }
  return check;
}

TDoctorCheck DOC_CheckAudio(const TDoctorEnvironment &env) {
  TDoctorCheck check;
  check.name = QStringLiteral("audio output");
  if (env.audio) {
    check.finding = QStringLiteral("a sound server or playback device is there");
  } else {
    check.level = TCheckLevel::Warn;
    check.finding = QStringLiteral("none: the result sounds stay silent");
    check.fix =
        QStringLiteral("start the desktop's sound server (PipeWire or PulseAudio) or connect a sound card");
  }
  return check;
}

TDoctorCheck DOC_CheckFolder(const TDoctorEnvironment &env, const QString &name, const QString &folder) {
  TDoctorCheck check;
  check.name = name;
  check.finding = folder;
  if (!folderWritable(folder)) {
    check.level = TCheckLevel::Fail;
    check.finding = folder + QStringLiteral(" cannot be written");
    check.fix = QStringLiteral("sudo mkdir -p %1 && sudo chown %2 %1").arg(folder, env.access.userName);
  }
  return check;
}

TDoctorCheck DOC_CheckConfiguredPort(const TDoctorEnvironment &env) {
  TDoctorCheck check;
  check.name = QStringLiteral("configured port");
  const QString device = INI_ReadRaw(env.settingsFile, QStringLiteral("Config"), QStringLiteral("Device"));
  if (device.isEmpty()) {
    check.finding = QStringLiteral("none: the tool opens the adapter described TMV-480Z");
    return check;
  }
  for (const TPortCandidate &port : env.ports) {
    if (port.name.compare(device, Qt::CaseInsensitive) != 0)
      continue;
    check.finding = device + (port.canOpen ? QStringLiteral(" is present")
                                           : QStringLiteral(" is present but ") + port.whyNot);
    if (!port.canOpen) {
      check.level = TCheckLevel::Warn;
      check.fix = QStringLiteral("free the port as its adapter line says, or empty [Config] Device= in ") +
                  env.settingsFile;
    }
    return check;
  }
  check.level = TCheckLevel::Warn;
  check.finding =
      device + QStringLiteral(" is not present: the tool opens the adapter described TMV-480Z instead");
  check.fix = QStringLiteral("plug it in, or empty [Config] Device= in ") + env.settingsFile;
  return check;
}

TDoctorCheck DOC_CheckLatency(const TDoctorEnvironment &env) {
  TDoctorCheck check;
  check.name = QStringLiteral("latency timer");
  const QString text =
      INI_ReadRaw(env.settingsFile, QStringLiteral("Interface"), QStringLiteral("UsbLatency"));
  const int latency = text.isEmpty() ? fastLatencyMs : STR_ToInt(text);
  QStringList slow;
  for (const TPortCandidate &port : env.ports)
    if (port.latencyMs > fastLatencyMs)
      slow.append(QStringLiteral("%1 %2 ms").arg(port.name).arg(port.latencyMs));
  const QString held = slow.isEmpty() ? QString()
                                      : QStringLiteral("; while the serial driver holds them: ") +
                                            slow.join(QStringLiteral(", "));
  if (latency <= 0) {
    check.level = TCheckLevel::Warn;
    check.finding =
        QStringLiteral("UsbLatency=%1: the tool keeps the adapter's own timer (16 ms unless set), "
                       "which holds back every short answer")
            .arg(text) +
        held;
    check.fix = settingsFix(env, QStringLiteral("[Interface] UsbLatency=2"));
  } else if (latency > fastLatencyMs) {
    check.level = TCheckLevel::Warn;
    check.finding =
        QStringLiteral("UsbLatency=%1 ms holds back every short answer that long").arg(latency) + held;
    check.fix = settingsFix(env, QStringLiteral("[Interface] UsbLatency=2"));
  } else {
    check.finding = QStringLiteral("the tool sets %1 ms on the adapter it opens").arg(latency) + held;
  }
  return check;
}
