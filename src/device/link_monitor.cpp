#include "device/link_monitor.h"

namespace {
void call(const TLinkCallback &callback) {
  if (callback)
    callback();
}
} // namespace

void LinkMonitor_Init(TLinkMonitor &monitor, TLinkCallback onInit, TLinkCallback onAbsent, TLinkCheck onCheck,
                      TLinkCallback whileAbsent, TLinkCallback whilePresent) {
  monitor.state = LINK_Absent;
  monitor.lastState = LINK_Absent;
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
  monitor.state = condition ? LINK_Present : LINK_Absent;
  if (monitor.state != monitor.lastState) {
    if (monitor.state == LINK_Present && monitor.onCheck && !monitor.onCheck())
      monitor.state = LINK_Absent;
    if (monitor.state == LINK_Absent)
      call(monitor.onAbsent);
  }
  call(monitor.state == LINK_Present ? monitor.whilePresent : monitor.whileAbsent);
  monitor.lastState = monitor.state;
}
