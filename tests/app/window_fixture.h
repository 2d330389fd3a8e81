#pragma once
// A main window that records its sounds instead of playing them, with the
// link supervisor's timer stopped so nothing but the test drives it.
#include "app/main_window.h"
#include "device/keypad.h"
#include "device/panel_state.h"
#include "foundation/job.h"

#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

class TRecordingForm : public TForm1 {
public:
  void playSound(int index) override { played.push_back(index); }
  using TForm1::dropEvent;
  std::vector<int> played;
};

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    JOB_ResetForTests();
    PANEL_ResetForTests();
    form = std::make_unique<TRecordingForm>();
    form->findChild<QTimer *>(QStringLiteral("TIM_AutoStart"))->stop();
    form->show();
  }
  void TearDown() override {
    form.reset();
    JOB_ResetForTests();
  }
  template <typename T> T *child(const char *name) const {
    T *widget = form->findChild<T *>(QLatin1String(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  bool menuEnabled(const char *name) const { return child<QMenu>(name)->menuAction()->isEnabled(); }

  std::unique_ptr<TRecordingForm> form;
};
