#include "foundation/foundation_state.h"

TFoundationState &FOUNDATION() {
  static TFoundationState state;
  return state;
}

void FOUNDATION_ResetForTests() { FOUNDATION() = TFoundationState{}; }
