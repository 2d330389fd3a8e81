#pragma once
// A command's protocol log at its end: kept in the state folder when the
// command spoke to an instrument, removed otherwise. A command whose report
// names the kept log finishes it before the report; the dispatcher's call
// after the command then finds nothing left to do.
#include <QString>

// The kept log's path; empty when none was kept.
QString CLI_FinishRunLog(bool keep);
