#pragma once
// One line of the sound recipe table: a name and the segments it plays.
#include <QString>
#include <QStringList>
#include <vector>

enum class TWaveKind { Sine, Square, Saw, Triangle, Noise, Gap };

struct TSoundSegment {
  TWaveKind wave = TWaveKind::Gap;
  double startHz = 0;
  double endHz = 0;
  int ms = 0;
};

struct TSoundRecipe {
  QString name;
  std::vector<TSoundSegment> segments;
  int totalMs() const;
};

// Parses "NAME wave f0 f1 ms | wave f0 f1 ms ..."; on a malformed line
// returns false and says why in error.
bool SGEN_ParseRecipe(const QString &line, TSoundRecipe &recipe, QString &error);
