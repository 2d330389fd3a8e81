#include "sim_front_panel.h"

#include "foundation/bytes.h"

#include <algorithm>

namespace {
constexpr int keyCount = 6;
// Key state codes: short, long and continuous press.
constexpr uint8_t shortPress = 16;
constexpr uint8_t longPress = 32;
constexpr uint8_t continuousPress = 48;
constexpr int64_t longPressMs = 1000;
constexpr int64_t continuousPressMs = 3000;
constexpr int counterBytes = 1 + 4 + 2 + 2 + 2 + 2 + 2 + 4 + 4;

QString fit(const QString &text) {
  return text.left(SimFrontPanel::columns).leftJustified(SimFrontPanel::columns);
}

QString spread(const QString &left, const QString &right) {
  const int gap = std::max(1, SimFrontPanel::columns - int(left.size()) - int(right.size()));
  return fit(left + QString(gap, u' ') + right);
}

QString clockText(int64_t seconds) {
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

SimFrontPanel::SimFrontPanel(std::shared_ptr<SimClock> clock) { setClock(std::move(clock)); }

void SimFrontPanel::setClock(std::shared_ptr<SimClock> clock) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(clock);
  startMs_ = clock_->nowMs();
}

const QStringList &SimFrontPanel::menuItems() {
  static const QStringList items{QStringLiteral("Info"), QStringLiteral("Settings"),
                                 QStringLiteral("Service"), QStringLiteral("Language")};
  return items;
}

int64_t SimFrontPanel::elapsedMsLocked() const { return clock_->nowMs() - startMs_; }

QStringList SimFrontPanel::linesLocked(const SimIdentity &identity) const {
  const int64_t seconds = elapsedMsLocked() / 1000;
  switch (screen_) {
  case Screen::Main: {
    // A reading that drifts by a tenth every second, 20.0 to 21.9.
    const int tenths = 200 + int(seconds % 20);
    return {spread(identity.proj, identity.vers),
            spread(QStringLiteral("Temp"), QStringLiteral("%1.%2 C").arg(tenths / 10).arg(tenths % 10)),
            spread(QStringLiteral("Time"), clockText(int64_t(identity.upTime) + seconds)),
            fit(QStringLiteral("Ok=Menu"))};
  }
  case Screen::Menu: {
    // Three items in view, the cursor's among them.
    const int first = std::clamp(cursor_ - 1, 0, int(menuItems().size()) - (rows - 1));
    QStringList lines{fit(QStringLiteral("MENU"))};
    for (int i = first; i < first + rows - 1; ++i)
      lines << fit((i == cursor_ ? QStringLiteral(">") : QStringLiteral(" ")) + menuItems()[i]);
    return lines;
  }
  case Screen::Page: break;
  }
  return {fit(menuItems()[cursor_]), fit(QStringLiteral("SER %1").arg(identity.serial)),
          fit(QStringLiteral("HW  ") + identity.hard), fit(QStringLiteral("Esc=Back"))};
}

QStringList SimFrontPanel::displayLines(const SimIdentity &identity) const {
  std::lock_guard lock(mutex_);
  return linesLocked(identity);
}

QByteArray SimFrontPanel::displayReply(const SimIdentity &identity) const {
  QByteArray reply;
  BYT_AppendLE(reply, 2, columns);
  BYT_AppendLE(reply, 2, rows);
  for (const QString &line : displayLines(identity))
    reply += line.toLatin1();
  return reply;
}

uint8_t SimFrontPanel::keyStateLocked(int key) const {
  if ((held_ & (1u << key)) == 0)
    return 0;
  const int64_t heldMs = elapsedMsLocked() - pressedAtMs_[size_t(key)];
  if (heldMs >= continuousPressMs)
    return continuousPress;
  return heldMs >= longPressMs ? longPress : shortPress;
}

QByteArray SimFrontPanel::statusReply(const SimIdentity &identity) const {
  std::lock_guard lock(mutex_);
  QByteArray reply;
  BYT_AppendLE(reply, 4, statusMagic);
  BYT_AppendLE(reply, 4, 0); // error bits
  BYT_AppendLE(reply, 1, 0);
  BYT_AppendLE(reply, 1, 0);
  BYT_AppendLE(reply, 1, sysLed_);
  BYT_AppendLE(reply, 1, 0);
  BYT_AppendLE(reply, 2, 0);
  BYT_AppendLE(reply, 1, held_); // held keys drawn with a thick outline
  BYT_AppendLE(reply, 1, alertBits_);
  QByteArray states;
  for (int key = 0; key < keyCount; ++key)
    states.append(char(keyStateLocked(key)));
  BYT_AppendPiece(reply, states);
  QByteArray counters(counterBytes, '\0');
  BYT_AppendLE(counters, 4, uint32_t(identity.opTime + uint32_t(elapsedMsLocked() / 1000)));
  BYT_AppendPiece(reply, counters);
  return reply;
}

void SimFrontPanel::keyFrame(uint8_t held) {
  std::lock_guard lock(mutex_);
  keyFrames_.push_back(held);
  held &= (1u << keyCount) - 1;
  const uint8_t pressed = held & ~held_;
  for (int key = 0; key < keyCount; ++key)
    if (pressed & (1u << key)) {
      pressedAtMs_[size_t(key)] = elapsedMsLocked();
      pressLocked(uint8_t(1u << key));
    }
  held_ = held;
}

void SimFrontPanel::pressLocked(uint8_t key) {
  const int last = int(menuItems().size()) - 1;
  switch (screen_) {
  case Screen::Main:
    if (key == SimKeyOk)
      screen_ = Screen::Menu;
    break;
  case Screen::Menu:
    if (key == SimKeyUp || key == SimKeyLeft)
      cursor_ = std::max(cursor_ - 1, 0);
    else if (key == SimKeyDown || key == SimKeyRight)
      cursor_ = std::min(cursor_ + 1, last);
    else if (key == SimKeyOk)
      screen_ = Screen::Page;
    else if (key == SimKeyEsc)
      screen_ = Screen::Main;
    break;
  case Screen::Page:
    if (key == SimKeyEsc)
      screen_ = Screen::Menu;
    break;
  }
}

std::vector<uint8_t> SimFrontPanel::keyFrames() const {
  std::lock_guard lock(mutex_);
  return keyFrames_;
}

SimFrontPanel::Screen SimFrontPanel::screen() const {
  std::lock_guard lock(mutex_);
  return screen_;
}

int SimFrontPanel::cursor() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

void SimFrontPanel::setSysLed(uint8_t state) {
  std::lock_guard lock(mutex_);
  sysLed_ = state & 0x03;
}

void SimFrontPanel::setAlertBits(uint8_t bits) {
  std::lock_guard lock(mutex_);
  alertBits_ = bits;
}
