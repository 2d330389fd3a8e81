#include "device/panel_state.h"

#include "device/display_render.h"

namespace {
TPanelState freshPanel() {
  TPanelState panel;
  panel.display = DSP_BlankImage();
  return panel;
}
} // namespace

TPanelState &PANEL() {
  static TPanelState panel = freshPanel();
  return panel;
}

void PANEL_ResetForTests() { PANEL() = freshPanel(); }
