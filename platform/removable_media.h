// Where this system mounts removable media for the user, so that choosing a folder on a stick
// that was just plugged in starts next to it. Any thread.
#pragma once

#include <string>

// On POSIX, the first existing directory of those the desktop mounts media under:
// /run/media/USER, /media/USER, /media. On Windows, the root of the first drive of removable
// media that holds one. Empty when there is none.
std::wstring RemovableMediaDirectory();
