// Program entry of the window front end.
#include "app/window_run.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  return APP_RunWindow();
}
