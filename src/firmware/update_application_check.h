#pragma once
// After a restart the tool makes: the application must come up by itself
// (a boot loader may hold its start window for up to 2 s and takes nothing
// from the tool meanwhile) and report the version of the image.

// True once the application answers its identity; the frames asked hold
// no byte a waiting boot loader would take for its erase command.
bool UPD_AwaitApplication();
