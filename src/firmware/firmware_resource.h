#pragma once
// The firmware image carried as the data resource "FIRMWARE". The resource
// lives in a static library, so it is registered on first use.
void FW_InitResources();
