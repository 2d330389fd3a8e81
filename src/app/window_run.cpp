#include "app/window_run.h"

#include "app/event_loop_watch.h"
#include "app/main_window.h"
#include "app/quit_signals.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "core/core_start.h"
#include "foundation/facts.h"
#include "foundation/job.h"

#include <QApplication>
#include <cstdio>

int APP_RunWindow() {
  // Quitting goes through SYS_Quit, so the close-down sequence always runs.
  QApplication::setQuitOnLastWindowClosed(false);
  // Checked before the start-up, which would empty the running instance's
  // temporary folder and restart its log.
  TSingleInstance instance(nullptr);
  if (!instance.SYS_CheckSingleInstance()) {
    fprintf(stderr, "Korvanite: %s\n", qPrintable(instance.refusal()));
    return instance.failed() ? 1 : 0;
  }
  CORE_Start(TCoreFrontEnd::Window);
  int result = 0;
  {
    TForm1 form;
    QObject::connect(&instance, &TSingleInstance::calledByAnotherStart, &form, &TForm1::comeForward);
    SYS_Initialize(form, QApplication::arguments().mid(1));
    if (!UI_QuitFlag()) {
      TEventLoopWatch loopWatch(nullptr);
      const TQuitSignals quitSignals(nullptr);
      form.show();
      result = QApplication::exec();
    }
    form.FormDestroy();
  }
  instance.release();
  SYS_Shutdown();
  return result;
}
