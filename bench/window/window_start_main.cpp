// The tool's window start, exactly as the tool runs it, ended as soon as its
// message loop first waits.
#include "app/window_run.h"
#include "first_loop_marker.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  BENCH_MarkFirstLoop();
  return APP_RunWindow();
}
