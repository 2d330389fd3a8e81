#pragma once
// Comment removal for dictionary texts: "//" to the end of the line and
// "/*" ... "*/" blocks, also over several lines.
#include <QStringList>

// A line that held a comment and is empty without it is deleted; a line that
// held no comment stays as it is, even when empty.
void TXT_StripComments(QStringList &lines);
