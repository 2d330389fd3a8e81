#pragma once
// After the boot loader's "B": the application must come up and report the
// version of the image just written.
#include <QString>

// An empty imageVersion is not compared. Failures go to UPD_Fail.
void UPD_CheckApplication(const QString &imageVersion);
