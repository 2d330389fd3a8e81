#pragma once
// What Ctrl-C tells during an update: the first one warns what stopping
// would leave behind where the run is, the second says where it stops.
#include "firmware/update_state.h"

#include <QString>

QString CLI_StopWarning(TUpdPhase phase);
QString CLI_StopNotice(TUpdPhase phase);
