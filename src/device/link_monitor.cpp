#include "device/link_monitor.h"

namespace {
void call(const TLinkCallback &callback) {
  if (callback)
    callback();
}
} // namespace

void LinkMonitor_Init(TLinkMonitor &monitor, TLinkCallback onInit, TLinkCallback onAbsent, TLinkCheck onCheck,
                      TLinkCallback whileAbsent, TLinkCallback whilePresent) {
  monitor.state = 0;
  monitor.lastState = 0;
  monitor.onInit = std::move(onInit);
  monitor.onAbsent = std::move(onAbsent);
  monitor.onCheck = std::move(onCheck);
  monitor.whileAbsent = std::move(whileAbsent);
  monitor.whilePresent = std::move(whilePresent);
  call(monitor.onInit);
  call(monitor.onAbsent);
}

void LinkMonitor_Update(TLinkMonitor &monitor, bool condition) {
  // Callbacks already see the new state.
  monitor.state = condition ? 1 : 0;
  if (monitor.state != monitor.lastState) {
    if (monitor.state == 1 && monitor.onCheck && !monitor.onCheck())
      monitor.state = 0;
    if (monitor.state == 0)
      call(monitor.onAbsent);
  }
  call(monitor.state == 1 ? monitor.whilePresent : monitor.whileAbsent);
  monitor.lastState = monitor.state;
}
