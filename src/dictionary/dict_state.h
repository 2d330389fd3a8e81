#pragma once
// The dictionary area's one state, shared by its listing and lookup.
#include "dictionary/dictionary.h"

struct TDictState {
  QStringList list;
  QStringList lines;
  int current = -1;
  TDICT_DISPLAY display;
  TDICT_ENTRY_CALLBACK callback;
};

TDictState &DICT_State();
