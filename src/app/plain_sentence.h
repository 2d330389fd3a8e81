#pragma once
// The job memo keeps the lines the jobs write (the log and scripts read
// them); after an error line and after the result line the window adds one
// plain sentence in the chosen language, so a technician reads what
// happened without knowing the codes.
#include <QString>
#include <cstdint>

enum class TJobKind { Update, Dataset };

// Dictionary IDs of the sentences: one per error code (0x50000 with the
// code's decimal digits as hex digits, so 804 is 0x50804), and these.
constexpr uint32_t PLAIN_ErrorUnknown = 0x50000;
constexpr uint32_t PLAIN_JobDone = 0x50001;
constexpr uint32_t PLAIN_JobFailed = 0x50002;
constexpr uint32_t PLAIN_UpdateDone = 0x50003;
constexpr uint32_t PLAIN_UpdateFailed = 0x50004;
constexpr uint32_t PLAIN_FirmwareIncomplete = 0x50005;
constexpr uint32_t PLAIN_TimeLeft = 0x50006; // the progress bar's "%1 left"
constexpr uint32_t PLAIN_UpdateFailedOldKept = 0x50007;

uint32_t PLAIN_ErrorId(int code);
// The sentence for a memo line; empty for a line that needs none.
// oldFirmwareKept: a failed update erased nothing of the application.
QString PLAIN_Sentence(const QString &line, TJobKind kind, bool oldFirmwareKept = false);
// The display area's words after a failed update.
QString PLAIN_FirmwareIncompleteText();
