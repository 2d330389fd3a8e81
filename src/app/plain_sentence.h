#pragma once
// The job memo keeps the lines the jobs write (the log and scripts read
// them); after an error line and after the result line the window adds one
// plain sentence in the chosen language, so a technician reads what
// happened without knowing the codes.
#include "foundation/job.h"

#include <QString>
#include <cstdint>

// The same code means different things in different jobs: an update's
// and a compare's come from the firmware path, a dataset job's are its own.
enum class TJobKind { Update, Compare, Dataset };

// Dictionary IDs of the sentences: one per error code (0x50000 with the
// code's decimal digits as hex digits, so 804 is 0x50804; a dataset job's
// 0x51000 with them, so 501 is 0x51501), and these.
constexpr uint32_t PLAIN_ErrorUnknown = 0x50000;
constexpr uint32_t PLAIN_JobDone = 0x50001;
constexpr uint32_t PLAIN_JobFailed = 0x50002;
constexpr uint32_t PLAIN_UpdateDone = 0x50003;
constexpr uint32_t PLAIN_UpdateFailed = 0x50004;
constexpr uint32_t PLAIN_FirmwareIncomplete = 0x50005;
constexpr uint32_t PLAIN_TimeLeft = 0x50006; // the progress bar's "%1 left"
constexpr uint32_t PLAIN_UpdateFailedOldKept = 0x50007;
constexpr uint32_t PLAIN_CompareEqual = 0x50008;
constexpr uint32_t PLAIN_CompareFailed = 0x50009;
constexpr uint32_t PLAIN_Unproven = 0x5000A;
constexpr uint32_t PLAIN_DatasetErrors = 0x51000;

uint32_t PLAIN_ErrorId(int code, TJobKind kind = TJobKind::Update);
// A job's result line: the compare's own ("COMPARE EQUAL ...", "COMPARE
// FAILED ...") stands for the others' in the window.
TJobResult PLAIN_ResultOf(const QString &line, TJobKind kind);
// The sentence for a memo line; empty for a line that needs none.
// oldFirmwareKept: a failed update erased nothing of the application.
QString PLAIN_Sentence(const QString &line, TJobKind kind, bool oldFirmwareKept = false);
// The display area's words after a failed update.
QString PLAIN_FirmwareIncompleteText();
