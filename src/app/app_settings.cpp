#include "app/app_settings.h"

#include "device/link_supervisor.h"
#include "foundation/facts.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "foundation/textfile.h"
#include "seriallink/ser_obj.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>
#include <QWidget>
#include <algorithm>

namespace {
const QString config = QStringLiteral("Config");
const QString windowSection = QStringLiteral("Window");

bool isUtf16(TTextEncoding encoding) {
  return encoding == TTextEncoding::Utf16LE || encoding == TTextEncoding::Utf16BE;
}

QRect screenArea() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect desktopArea() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->virtualGeometry() : screenArea();
}
} // namespace

QString SYS_SettingsFile() {
  const TSysFacts &facts = SYS_Facts();
  return (facts.Desk ? facts.AppData : facts.WorkFolder) + QStringLiteral("Korvanite.ini");
}

bool SYS_PrepareSettingsFile(const QString &path) {
  if (!QFileInfo::exists(path))
    return TXT_WriteFile(path, {QStringLiteral("[Config]")}, TTextEncoding::Utf16LE);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray data = file.readAll();
  // Files edited on this system are UTF-8 without a mark; read them as such
  // rather than garble their non-ASCII text.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString asUtf8 = utf8.decode(data);
  TTextEncoding found = TTextEncoding::Ansi;
  const QStringList lines =
      TXT_DecodeLines(data, &found, utf8.hasError() ? TTextEncoding::Ansi : TTextEncoding::Utf8);
  return isUtf16(found) || TXT_WriteFile(path, lines, TTextEncoding::Utf16LE);
}

TAppSettings SYS_LoadSettings(QWidget &window) {
  const QString file = SYS_SettingsFile();
  SYS_PrepareSettingsFile(file);
  const QRect screen = screenArea();
  const QString centreX = QString::number((screen.width() - window.width()) / 2);
  const QString centreY = QString::number((screen.height() - window.height()) / 2);

  INI_ReadValue(file, config, QStringLiteral("Version"), QStringLiteral("0"));
  TAppSettings settings;
  settings.autoQuit =
      STR_ToBool(INI_ReadValue(file, config, QStringLiteral("AutoQuit"), QStringLiteral("1")));
  settings.menuAutoHotKeys =
      STR_ToBool(INI_ReadValue(file, config, QStringLiteral("MenuAutoHotKeys"), QStringLiteral("0")));
  const int x0 = STR_ToInt(INI_ReadValue(file, windowSection, QStringLiteral("x0"), centreX));
  const int y0 = STR_ToInt(INI_ReadValue(file, windowSection, QStringLiteral("y0"), centreY));
  window.move(SYS_ClampOnDesktop({x0, y0}, desktopArea()));
  LINK_SetConfiguredDevice(INI_ReadValue(file, config, QStringLiteral("Device"), QString()));
  return settings;
}

void SYS_SaveSettings(const QWidget &window) {
  const QString file = SYS_SettingsFile();
  if (!QFileInfo::exists(file))
    return;
  INI_WriteValue(file, windowSection, QStringLiteral("x0"), QString::number(window.x()));
  INI_WriteValue(file, windowSection, QStringLiteral("y0"), QString::number(window.y()));
  INI_WriteValue(file, windowSection, QStringLiteral("dx"), QString::number(window.width()));
  INI_WriteValue(file, windowSection, QStringLiteral("dy"), QString::number(window.height()));
  INI_WriteValue(file, config, QStringLiteral("Device"), SER().serGetCurrentDevice());
}

QPoint SYS_ClampOnDesktop(QPoint position, const QRect &desktop) {
  return {Clamp(position.x(), 0, std::max(0, desktop.width() - 1)),
          Clamp(position.y(), 0, std::max(0, desktop.height() - 1))};
}
