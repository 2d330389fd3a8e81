#include "app/menu_hotkeys.h"

#include <QSet>

QStringList MENU_AutoHotKeys(const QStringList &captions) {
  QSet<QChar> taken;
  QStringList result;
  for (const QString &caption : captions) {
    QString marked = caption;
    const qsizetype given = caption.indexOf('&');
    if (given >= 0 && given + 1 < caption.size())
      taken.insert(caption[given + 1].toUpper());
    if (caption != QStringLiteral("-") && given < 0) {
      for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar letter = caption[i].toUpper();
        if (letter.isLetterOrNumber() && !taken.contains(letter)) {
          taken.insert(letter);
          marked.insert(i, '&');
          break;
        }
      }
    }
    result.append(marked);
  }
  return result;
}
