// korvanite_screengrab OUT.png X Y WIDTH HEIGHT: saves that part of the
// screen, as the X server shows it, to OUT.png.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char *argv[]) {
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments().mid(1);
  QTextStream err(stderr);
  QList<int> area;
  for (const QString &arg : args.mid(1)) {
    bool ok = false;
    area.append(arg.toInt(&ok));
    if (!ok)
      area.clear();
  }
  if (args.size() != 5 || area.size() != 4) {
    err << "usage: korvanite_screengrab OUT.png X Y WIDTH HEIGHT" << Qt::endl;
    return 2;
  }
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, area[0], area[1], area[2], area[3]);
  if (shot.isNull() || !shot.save(args[0], "PNG")) {
    err << "cannot save " << args[0] << Qt::endl;
    return 1;
  }
  return 0;
}
