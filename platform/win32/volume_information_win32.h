// What Windows tells of the volume that holds a directory, asked through a handle of the
// directory itself, so that a volume mounted on a folder is told from the volume that holds the
// folder. Shared by volume_win32.cpp and directory_win32.cpp. Any thread.
#pragma once

#include <windows.h>

// The volume's serial number and its flags (FILE_READ_ONLY_VOLUME, ...). Returns false when the
// directory cannot be opened or the volume does not answer.
bool QueryVolumeInformation(const wchar_t* directory, DWORD* serial, DWORD* flags);
