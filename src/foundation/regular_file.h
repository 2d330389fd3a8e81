#pragma once
// Reading outside files safely: only regular files, only up to a size the
// tool can use, and never blocking on a FIFO or a device.
#include <QByteArray>
#include <QString>

// The whole content of a regular file of at most maxBytes. Devices, FIFOs
// and larger files are refused without reading (or blocking on) them; error
// then says why, and stays empty on success.
QByteArray FIL_ReadRegularFile(const QString &path, qint64 maxBytes, QString &error);
// Empty when path may be (re)written as a regular file: it does not exist
// or is one; otherwise why not.
QString FIL_RegularOutputProblem(const QString &path);
