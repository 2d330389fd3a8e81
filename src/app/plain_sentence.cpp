#include "app/plain_sentence.h"

#include "dictionary/dictionary.h"

#include <QRegularExpression>

namespace {
// The first hexadecimal number of the message (a row, an address), without
// its leading zeros: "expected=<P 0x0013>" gives 0x13.
QString firstNumber(const QString &message) {
  static const QRegularExpression hex(QStringLiteral("0x([0-9A-Fa-f]+)"));
  const QRegularExpressionMatch match = hex.match(message);
  if (!match.hasMatch())
    return QStringLiteral("?");
  QString digits = match.captured(1).toUpper();
  while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
    digits.remove(0, 1);
  return QStringLiteral("0x") + digits;
}

QString errorSentence(int code, const QString &message, TJobKind kind) {
  const QString fallback =
      DICT_Text(PLAIN_ErrorUnknown, QStringLiteral("The job stopped at this error (code %1)."));
  QString text = DICT_Text(PLAIN_ErrorId(code, kind), fallback);
  if (text.contains(QLatin1String("%1")))
    text = text.arg(text == fallback ? QString::number(code) : firstNumber(message));
  return text;
}

QString resultSentence(bool ok, TJobKind kind, bool oldFirmwareKept) {
  if (kind == TJobKind::Update && !ok && oldFirmwareKept)
    return DICT_Text(
        PLAIN_UpdateFailedOldKept,
        QStringLiteral("The update did not finish; nothing was erased and the instrument runs its "
                       "old firmware."));
  if (kind == TJobKind::Compare)
    return ok ? DICT_Text(PLAIN_CompareEqual,
                          QStringLiteral("The instrument holds this firmware; nothing was written."))
              : DICT_Text(PLAIN_CompareFailed,
                          QStringLiteral("The instrument does not hold this firmware, or the compare did "
                                         "not finish; nothing was written."));
  if (kind == TJobKind::Update)
    return ok ? DICT_Text(PLAIN_UpdateDone,
                          QStringLiteral("The firmware was written; the instrument starts it."))
              : DICT_Text(PLAIN_UpdateFailed, QStringLiteral("The update did not finish: the firmware is "
                                                             "incomplete. Press FLASH to write it again."));
  return ok ? DICT_Text(PLAIN_JobDone, QStringLiteral("Done: the job finished without errors."))
            : DICT_Text(PLAIN_JobFailed, QStringLiteral("The job did not finish; the line above says why."));
}
} // namespace

uint32_t PLAIN_ErrorId(int code, TJobKind kind) {
  bool ok = false;
  const uint32_t digits = QString::number(code).toUInt(&ok, 16);
  if (!ok || code <= 0 || code >= 1000)
    return PLAIN_ErrorUnknown;
  return (kind == TJobKind::Dataset ? PLAIN_DatasetErrors : PLAIN_ErrorUnknown) | digits;
}

TJobResult PLAIN_ResultOf(const QString &line, TJobKind kind) {
  if (kind == TJobKind::Compare && line.startsWith(QLatin1String("COMPARE EQUAL")))
    return TJobResult::Success;
  if (kind == TJobKind::Compare && line.startsWith(QLatin1String("COMPARE FAILED")))
    return TJobResult::Failure;
  return JOB_ResultOf(line);
}

QString PLAIN_Sentence(const QString &line, TJobKind kind, bool oldFirmwareKept) {
  static const QRegularExpression error(QStringLiteral("^ERROR\\((\\d+)\\)=<(.*)>$"));
  const QRegularExpressionMatch match = error.match(line);
  if (match.hasMatch())
    return errorSentence(match.captured(1).toInt(), match.captured(2), kind);
  const TJobResult result = PLAIN_ResultOf(line, kind);
  if (result == TJobResult::None)
    return {};
  if (result == TJobResult::Unproven)
    return DICT_Text(PLAIN_Unproven,
                     QStringLiteral("The new firmware runs, but what was written was not proven in full."));
  return resultSentence(result == TJobResult::Success, kind, oldFirmwareKept);
}

QString PLAIN_FirmwareIncompleteText() {
  return DICT_Text(
      PLAIN_FirmwareIncomplete,
      QStringLiteral("The firmware in the instrument is incomplete.\nPress FLASH to recover it."));
}
