#pragma once
// Prints "ready" and the CPU time used so far (ms) on stdout the first time
// the program's own message loop is about to wait for events, then ends
// that loop: the moment a user could first work with the window.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <sys/resource.h>

inline void BENCH_MarkFirstLoop() {
  auto *dispatcher = QAbstractEventDispatcher::instance();
  QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [dispatcher] {
    // Events handled during the start-up itself run outside exec().
    if (QThread::currentThread()->loopLevel() == 0)
      return;
    QObject::disconnect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, nullptr);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::printf("ready %.1f\n", cpuMs);
    std::fflush(stdout);
    QCoreApplication::exit(0);
  });
}
