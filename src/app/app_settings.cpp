#include "app/app_settings.h"

#include "device/link_supervisor.h"
#include "foundation/facts.h"
#include "foundation/settings.h"
#include "foundation/strings.h"
#include "seriallink/ser_obj.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
const QString config = QStringLiteral("Config");
const QString windowSection = QStringLiteral("Window");
const QString languageSection = QStringLiteral("Language");
const QString languageKey = QStringLiteral("Dictionary");

QRect screenArea() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect desktopArea() {
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->virtualGeometry() : screenArea();
}
} // namespace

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
  LINK_LoadConfiguredDevice(file);
  settings.translator =
      STR_ToBool(INI_ReadValue(file, languageSection, QStringLiteral("Translator"), QStringLiteral("0")));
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

// Read as it stands: an empty value is no choice, not a default to write.
QString SYS_KeptLanguage() { return INI_ReadRaw(SYS_SettingsFile(), languageSection, languageKey).trimmed(); }

// Written at once, as the settings file writes: whole or not at all.
void SYS_KeepLanguage(const QString &language) {
  const QString file = SYS_SettingsFile();
  if (!file.isEmpty() && SYS_PrepareSettingsFile(file))
    INI_WriteValue(file, languageSection, languageKey, language);
}

QPoint SYS_ClampOnDesktop(QPoint position, const QRect &desktop) {
  return {Clamp(position.x(), 0, std::max(0, desktop.width() - 1)),
          Clamp(position.y(), 0, std::max(0, desktop.height() - 1))};
}
