#pragma once
// A two-state monitor that turns a condition polled every tick into events:
// an entry check when it turns true, absent and while-present/absent calls.
#include <functional>

using TLinkCallback = std::function<void()>;
using TLinkCheck = std::function<bool()>;

enum TLinkMonitorState : int { LINK_Absent = 0, LINK_Present = 1 };

struct TLinkMonitor {
  int state = LINK_Absent;
  int lastState = LINK_Absent; // after the previous update
  TLinkCallback onInit;
  TLinkCallback onAbsent;
  TLinkCheck onCheck; // false keeps the monitor absent
  TLinkCallback whileAbsent;
  TLinkCallback whilePresent;
};

// Stores the callbacks, starts absent and runs onInit, then onAbsent.
void LinkMonitor_Init(TLinkMonitor &monitor, TLinkCallback onInit, TLinkCallback onAbsent, TLinkCheck onCheck,
                      TLinkCallback whileAbsent, TLinkCallback whilePresent);
void LinkMonitor_Update(TLinkMonitor &monitor, bool condition);
