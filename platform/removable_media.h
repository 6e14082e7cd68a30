// Where this system mounts removable media for the user, so that choosing a folder on a stick
// that was just plugged in starts next to it. Any thread.
#pragma once

#include <string>

// The first existing directory of those the desktop mounts media under: /run/media/USER,
// /media/USER, /media. Empty when none exists.
std::wstring RemovableMediaDirectory();
