#pragma once
// The simulator borrowing the tool's logic: the layer check must name this file.
#include "foundation/bytes.h"
#include "icsp/pic_wire.h"
