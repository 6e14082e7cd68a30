// The disk that holds a volume, by the system's number for it, and the number a disk's path
// names. Any thread.
#pragma once

#include <string>

// The disk number of the volume `volume` ("\\.\X:"), or -1.
long DiskOfVolume(const std::wstring& volume);

// The number N of a path "\\.\PhysicalDriveN", or -1 where `path` names no disk so.
long PhysicalDriveNumber(const std::wstring& path);
