#pragma once
// How many CBUS transfers a read through the executive takes, as bench_read
// counts them on the simulator: the entry and identification, one CRC per
// page, every row of a page with data, and one CRC per range of the file
// with the configuration bytes to check it.
#include <QByteArray>
#include <cstdint>

struct TFLUSHY_CAPA;

// image: a firmware image in HEX byte addresses (0xFF where nothing is),
// as the part would hold it.
uint64_t FW_ReadTransfers(const QByteArray &image, const TFLUSHY_CAPA &capa);
