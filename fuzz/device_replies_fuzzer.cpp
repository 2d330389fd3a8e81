// Reply bodies the instrument's firmware sends: its identity, the front
// panel's status and the display picture are read from any bytes without
// harm, and a picture never draws outside its image.
#include "device/display_render.h"
#include "device/link_identity.h"
#include "device/panel_status.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
  DEV_ParseIdentity(bytes);
  PANEL_ReadStatus(bytes);
  QImage image(128, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  DSP_Render(bytes, image);
  return 0;
}
