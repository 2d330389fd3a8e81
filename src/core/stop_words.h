#pragma once
// What a stop means in each job, in the job's own words: what stopping now
// would leave (the first Ctrl-C, the memo line of ABORT) and where the job
// stops once asked. Both front ends show them, each adding how to ask.
#include "firmware/update_state.h"

#include <QString>

enum class TStopJob { Update, UpdateAll, Verify, Identify, Params, Export, Import, Measure, Read };

// Where the job stands: the update's phase and what it erased; for an
// import, whether its first row is written; for a read, whether it wrote
// the executive.
struct TStopWhere {
  TStopJob job = TStopJob::Update;
  TUpdPhase phase = TUpdPhase::Preparing;
  bool written = false;
  TUpdErased erased = TUpdErased::Nothing; // the update's
};

QString CORE_StopLeaves(const TStopWhere &where);
QString CORE_StopNotice(const TStopWhere &where);
// False where nothing is left to stop: the job ends on its own.
bool CORE_StopHasEffect(const TStopWhere &where);
