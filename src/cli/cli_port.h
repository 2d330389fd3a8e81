#pragma once
// Which adapter a command opens.
#include <QString>

// The adapter the link supervisor would pick: the one described
// "TMV-480Z"; empty when none is listed.
QString CLI_DefaultPort();
// A name as port discovery lists it, or just an adapter's serial number.
QString CLI_PortName(const QString &argument);
// The serial number inside "USB:[serial] ...", else the name itself.
QString CLI_PortSerial(const QString &portName);
// "cannot open" the name and why (another program holds it, no
// permission, ...), or the ports that exist (as `ports` lists them), so a
// mistyped name shows the right one.
QString CLI_CannotOpen(const QString &portName);
