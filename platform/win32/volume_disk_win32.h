// The disk that holds a volume, by the system's number for it. Any thread.
#pragma once

#include <string>

// The disk number of the volume `volume` ("\\.\X:"), or -1.
long DiskOfVolume(const std::wstring& volume);
