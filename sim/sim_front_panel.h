#pragma once
// The instrument's front panel: a live 20 x 4 text display (a main screen
// with a clock and a measurement that change every second, and a menu run
// by the keys), the key states and the front-panel status record. It keeps
// every key frame the host sent, so tests can check exactly what arrived.
#include "sim_clock.h"
#include "sim_identity.h"

#include <QByteArray>
#include <QStringList>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

// Keys by bit: T0 Esc, T1 up, T2 Ok, T3 left, T4 right, T5 down.
enum SimKey : uint8_t {
  SimKeyEsc = 0x01,
  SimKeyUp = 0x02,
  SimKeyOk = 0x04,
  SimKeyLeft = 0x08,
  SimKeyRight = 0x10,
  SimKeyDown = 0x20,
};

class SimFrontPanel {
public:
  static constexpr int columns = 20;
  static constexpr int rows = 4;
  static constexpr uint32_t statusMagic = 0x19670006;
  static constexpr uint32_t statusRequest = 0x00000080;
  enum class Screen { Main, Menu, Page };

  explicit SimFrontPanel(std::shared_ptr<SimClock> clock = SimClock::system());
  // Time starts again from the new clock's present.
  void setClock(std::shared_ptr<SimClock> clock);

  // Command 0x19/0x0100: LE16 columns, LE16 rows, the codes row by row.
  QByteArray displayReply(const SimIdentity &identity) const;
  QStringList displayLines(const SimIdentity &identity) const;
  // Command 0x16/0x0100 with request body LE32 0x80.
  QByteArray statusReply(const SimIdentity &identity) const;
  // Command 0x1D/0x0102: the held keys; newly pressed ones act.
  void keyFrame(uint8_t held);

  std::vector<uint8_t> keyFrames() const;
  Screen screen() const;
  int cursor() const;
  // Status byte 10, bits 1..0: 0 off, 1 green, 2 red, 3 orange.
  void setSysLed(uint8_t state);
  void setAlertBits(uint8_t bits);

  static const QStringList &menuItems();

private:
  int64_t elapsedMsLocked() const;
  uint8_t keyStateLocked(int key) const;
  QStringList linesLocked(const SimIdentity &identity) const;
  void pressLocked(uint8_t key);

  mutable std::mutex mutex_;
  std::shared_ptr<SimClock> clock_;
  int64_t startMs_ = 0;
  uint8_t held_ = 0;
  std::array<int64_t, 6> pressedAtMs_{};
  std::vector<uint8_t> keyFrames_;
  Screen screen_ = Screen::Main;
  int cursor_ = 0;
  uint8_t sysLed_ = 1;
  uint8_t alertBits_ = 0;
};
