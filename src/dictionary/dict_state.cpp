#include "dictionary/dict_state.h"

TDictState &DICT_State() {
  static TDictState state;
  return state;
}

TDICT_DISPLAY &DICT_Display() { return DICT_State().display; }

void DICT_ResetForTests() { DICT_State() = TDictState{}; }
