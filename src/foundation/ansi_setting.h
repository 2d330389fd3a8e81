#pragma once
// [Dataset] CodePage: "auto" takes the page Windows would use for the
// locale; a number names the page. Parameter lists are what it is for; it
// governs every 8-bit text of the tool.
#include <QLocale>

void SYS_ChooseCodePage(const QLocale &locale = QLocale::system());
