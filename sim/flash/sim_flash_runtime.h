#pragma once
// The instrument's program flash at work: which code runs after a reset
// (boot loader, application or nothing), the running firmware's flash
// service, and the boot loader's byte protocol. It sits between the adapter
// and the PIC24 model, so the reset pulse and ICSP reach the same memory
// that the service and the boot loader write.
#include "flash/sim_update_faults.h"
#include "pic24/pic24_target.h"
#include "sim_clock.h"
#include "sim_instrument.h"
#include "sim_pin_target.h"

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class SimFlashRuntime : public SimPinTarget {
public:
  enum class State { Application, BootLoader, Held, Dead };

  SimFlashRuntime(SimInstrument &instrument, Pic24Target &chip, std::shared_ptr<SimClock> clock);
  ~SimFlashRuntime() override;
  SimFlashRuntime(const SimFlashRuntime &) = delete;
  SimFlashRuntime &operator=(const SimFlashRuntime &) = delete;

  void drive(uint8_t outputs, uint8_t levels) override;
  uint8_t sense() const override;
  uint8_t drivenByTarget() const override;

  // Puts a HEX image into flash and configuration bytes as a programmer
  // would, then runs its application. False when the text is no HEX image.
  bool loadImage(const QStringList &hexLines);
  // Power cycle: whatever the flash holds starts.
  void powerOn();

  State state() const;
  void setFaults(const SimUpdateFaults &faults);
  void setTiming(const SimTiming &timing);

  // What went wrong on the instrument's side: commands out of order, rows
  // in the wrong place, flash programmed over data.
  int protocolErrors() const;
  std::string firstProtocolError() const;
  int rowsWritten() const;
  int bootStarts() const;
  // Bytes a waiting boot loader heard before its first command: a frame
  // meant for the application, which a byte like 'e' would turn into one.
  int strayBootBytes() const;
  // Of those, the bytes a boot loader that takes any command letter would
  // have taken for its erase.
  int strayEraseBytes() const;
  void clearCounters();

  // Geometry of the part, as the flash service reports it.
  uint32_t rowAdr() const;
  uint32_t rowCount() const;
  static constexpr uint32_t bootRowFirst = 8;
  static constexpr uint32_t bootRowLast = 15;
  static constexpr uint32_t execRowFirst = 0x8000;
  // The reset vector: GOTO into the boot loader and its second word.
  static constexpr uint32_t vectorWords = 2;

private:
  // flash service
  std::optional<QByteArray> geometry(const SimRequest &request);
  std::optional<QByteArray> erasePage(const SimRequest &request);
  std::optional<QByteArray> writeRow(const SimRequest &request);
  std::optional<QByteArray> enterLoader(const SimRequest &request);
  // boot loader
  std::optional<std::vector<SimReply>> take(const QByteArray &bytes);
  std::vector<SimReply> bootLoaderBytes(const QByteArray &bytes);
  bool bootCommand(std::vector<SimReply> &replies);
  void bootErase(bool withExecutive, std::vector<SimReply> &replies);
  void bootProgram(uint32_t row, const QByteArray &packed, std::vector<SimReply> &replies);
  void bootFuses(const QByteArray &values, std::vector<SimReply> &replies);
  SimReply message(char letter, uint16_t value, int inBytes, int operationUs);

  void restart();
  void startBootLoader();
  void startApplication();
  bool bootAreaValid() const;
  bool applicationValid() const;
  // keepWords: leading instructions left as they are.
  bool programPacked(uint32_t address, const QByteArray &packed, uint32_t keepWords = 0);
  void writeResetVector();
  void protocolError(const std::string &text);

  SimInstrument &instrument_;
  Pic24Target &chip_;
  std::shared_ptr<SimClock> clock_;
  mutable std::recursive_mutex mutex_;
  SimUpdateFaults faults_;
  SimTiming timing_;
  State state_ = State::Dead;
  int64_t bootDeadlineMs_ = 0;
  bool bootCommanded_ = false;
  bool rowsAllowed_ = false;
  bool executiveErased_ = false;
  int64_t busyUntilUs_ = 0;
  QByteArray input_;
  int rowCommands_ = 0;
  int protocolErrors_ = 0;
  std::string firstProtocolError_;
  int rowsWritten_ = 0;
  int bootStarts_ = 0;
  int strayBootBytes_ = 0;
  int strayEraseBytes_ = 0;
};
