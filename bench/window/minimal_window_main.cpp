// The yardstick for the window's start-up: the least a Qt Widgets program
// does before its message loop runs.
#include "first_loop_marker.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QWidget window;
  window.show();
  BENCH_MarkFirstLoop();
  return QApplication::exec();
}
