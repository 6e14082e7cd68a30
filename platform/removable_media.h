// Where this system mounts removable media for the user, so that choosing a folder on a stick
// that was just plugged in starts next to it. Any thread.
#pragma once

#include <functional>
#include <string>

// On POSIX, the first existing directory of those the desktop mounts media under:
// /run/media/USER, /media/USER, /media. On Windows, the root of the first drive of removable
// media that holds one. Empty when there is none.
std::wstring RemovableMediaDirectory();

// The whole device that holds `directory`, where that is a removable medium: a stick, a memory
// card, a disk on USB (Linux: the device's removable flag, or a device on the USB or MMC bus;
// Windows: a removable drive). "/dev/sdb", "\\.\PhysicalDrive2" (UTF-8); empty where the
// directory lies on no such medium or cannot be examined.
std::string RemovableDeviceOf(const wchar_t* directory);
// The system's own answer, which RemovableDeviceOf gives unless a test stands in another.
std::string QueryRemovableDevice(const wchar_t* directory);

// Tests stand in any answer. An empty function restores the system's.
using RemovableDeviceQuery = std::function<std::string(const wchar_t* directory)>;
void SetRemovableDeviceQueryForTesting(RemovableDeviceQuery query);
