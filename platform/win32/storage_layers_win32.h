// The Windows side of storage_layers.h that File shares: how the volume that holds a path is
// reached. Any thread.
#pragma once

#include <string>

#include "platform/storage_layers.h"

// Whether unbuffered I/O reaches the medium of the volume that holds `path` (a directory or a
// file): kThroughFileSystem on a local drive, kOutOfReach on any other or one that cannot be
// examined. Looks at the path only, so it serves a file that is open exclusively.
MediumReach ReachOfVolume(const wchar_t* path);
