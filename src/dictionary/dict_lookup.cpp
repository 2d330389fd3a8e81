// The loaded dictionary and lookups by ID.
#include "dictionary/dict_source.h"
#include "dictionary/dict_state.h"
#include "dictionary/dict_text.h"
#include "dictionary/dictionary.h"

#include "foundation/strings.h"

namespace {
const QString continuationId(8, u' ');

QString hexId(uint32_t id) { return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper(); }

QString displayText(uint32_t id, const QString &text, const TDICT_DISPLAY &display) {
  QString shown;
  if (display.showTag)
    shown += u'*';
  if (display.showId)
    shown += DICT_IdTag(id);
  if (display.showText)
    shown += text;
  return shown.isEmpty() ? text : shown;
}

// The ID of a DICT_Lines line, or nothing for a continuation line.
bool lineId(const QString &line, uint32_t &id) {
  const QString head = line.left(8);
  if (head.size() < 8 || head == continuationId)
    return false;
  id = STR_HexToInt(head);
  return true;
}
} // namespace

QString DICT_IdTag(uint32_t id) { return u'[' + hexId(id) + u']'; }

bool DICT_Load(const QString &source) {
  TDictState &state = DICT_State();
  state.lines.clear();
  QStringList text;
  TDICT_HEADER header;
  if (!DICT_ReadSource(source, text) || !DICT_ReadHeader(text, header))
    return false;
  for (const TDICT_LINE &line : DICT_ParseLines(text)) {
    state.lines.append((line.continued ? continuationId : hexId(line.id)) + u' ' + line.text);
    if (state.callback)
      state.callback(line.continued ? 0 : line.id, displayText(line.id, line.text, state.display));
  }
  return true;
}

bool DICT_Select(int index) {
  TDictState &state = DICT_State();
  if (index < 0 || index >= state.list.size())
    return false;
  const bool loaded = DICT_Load(STR_GetField(state.list[index], DICT_FieldSource));
  state.current = loaded ? index : -1;
  return loaded;
}

void DICT_Reload() { DICT_Select(DICT_State().current); }

int DICT_Current() { return DICT_State().current; }

const QStringList &DICT_Lines() { return DICT_State().lines; }

QString DICT_Text(uint32_t id, const QString &defaultText, QStringList *lines) {
  const TDictState &state = DICT_State();
  QStringList found;
  for (qsizetype i = 0; i < state.lines.size() && found.isEmpty(); ++i) {
    uint32_t lineNumber = 0;
    if (!lineId(state.lines[i], lineNumber) || lineNumber != id)
      continue;
    found.append(state.lines[i].mid(9));
    uint32_t next = 0;
    for (qsizetype k = i + 1; k < state.lines.size() && !lineId(state.lines[k], next); ++k)
      found.append(state.lines[k].mid(9));
  }
  const TDICT_DISPLAY &display = state.display;
  QString text = display.showText ? found.join(u'\r') : QString();
  QString prefix = display.showId ? DICT_IdTag(id) : QString();
  QString result;
  if (!text.isEmpty()) {
    if (display.showTag)
      prefix.prepend(u'*');
    result = prefix + text;
    if (lines != nullptr) {
      *lines = found;
      lines->first().prepend(prefix);
    }
  } else {
    result = prefix + (display.showText ? defaultText : QString());
    if (lines != nullptr)
      *lines = QStringList{result};
  }
  return result;
}
