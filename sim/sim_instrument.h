#pragma once
// The instrument's firmware as the service link sees it: it answers request
// frames through a table of handlers by command code and argument, shapes
// the replies with the fault switches and counts what it received. Its
// identity's version and SID come from the firmware in its flash when one
// is loaded, the configured identity otherwise.
#include "sim_faults.h"
#include "sim_frame.h"
#include "sim_front_panel.h"
#include "sim_identity.h"
#include "sim_parameters.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// Bytes the instrument sends, due delayMs after the request arrived.
struct SimReply {
  QByteArray bytes;
  int delayMs = 0;
};

class SimInstrument {
public:
  // Returns the reply body, or nothing to stay silent.
  using Handler = std::function<std::optional<QByteArray>(const SimRequest &)>;
  // Takes the host's bytes before the frame reader does: replies to send,
  // or nothing to let the running firmware's frames have them.
  using RawReceiver = std::function<std::optional<std::vector<SimReply>>(const QByteArray &)>;

  SimInstrument();

  void setHandler(uint8_t code, uint16_t argument, Handler handler);
  void setRawReceiver(RawReceiver receiver);
  // Bytes the instrument sends on its own (a start message after reset),
  // due at the clock's dueMs; the adapter collects them.
  void sendUnprompted(const QByteArray &bytes, int64_t dueMs);
  std::vector<std::pair<int64_t, QByteArray>> takeUnprompted();
  // The instrument asks its adapter to vanish (a cable pulled mid-transfer).
  void requestUnplug();
  bool takeUnplugRequest();
  void setIdentity(const SimIdentity &identity);
  SimIdentity identity() const;
  // Takes version and SID of the image's identity block over into the
  // identity; a missing tag keeps the configured value. False when the text
  // is no HEX image or holds neither tag.
  bool loadFirmware(const QStringList &hexLines);
  // Display, keys and status; its time runs on the adapter's clock.
  SimFrontPanel &frontPanel() { return frontPanel_; }
  // Parameters, value texts and the end of a dataset import.
  SimParameterSet &parameters() { return parameters_; }
  void setClock(std::shared_ptr<SimClock> clock);
  void setFaults(const SimFaults &faults);
  SimFaults faults() const;

  // Bytes from the host through one link; the reader holds that link's
  // partial input. Thread-safe: links may run in different threads.
  std::vector<SimReply> receive(SimFrameReader &reader, const QByteArray &bytes);

  int framesReceived(uint8_t code) const;
  int framesReceived(uint8_t code, uint16_t argument) const;
  int framesRejected() const;
  SimRequest lastRequest() const;
  void resetCounters();

private:
  std::vector<SimReply> answer(const SimRequest &request);

  mutable std::recursive_mutex mutex_;
  std::map<uint32_t, Handler> handlers_;
  RawReceiver rawReceiver_;
  std::vector<std::pair<int64_t, QByteArray>> unprompted_;
  bool unplugRequested_ = false;
  SimIdentity identity_;
  SimFrontPanel frontPanel_;
  SimParameterSet parameters_;
  SimFaults faults_;
  std::map<uint32_t, int> counts_;
  int rejected_ = 0;
  SimRequest last_;
};

// Hands the parameter requests to the instrument's parameter set.
void SIM_ServeParameters(SimInstrument &instrument);
