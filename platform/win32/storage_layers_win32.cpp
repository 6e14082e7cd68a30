// On Windows, unbuffered I/O (FILE_FLAG_NO_BUFFERING) bypasses the system cache: data read
// that way comes from the volume's device, not from memory. That rests on the system's own
// promise for the flag; no program can see past it (Wine, for one, serves such files through
// the Linux page cache). What stands beneath the file system on a local disk is the device's
// own cache, as on Linux. A network drive is served by another machine whose caches this
// program cannot reach, a RAM disk is memory itself, and a drive of unknown type proves nothing.
#include "platform/win32/storage_layers_win32.h"

#include <windows.h>

#include "platform/text.h"

namespace {

// The name the notes give a volume whose file system is not known.
const char* DriveTypeName(UINT type) {
  switch (type) {
    case DRIVE_REMOTE:
      return "network drive";
    case DRIVE_RAMDISK:
      return "RAM disk";
    case DRIVE_REMOVABLE:
      return "removable drive";
    case DRIVE_FIXED:
      return "fixed drive";
    case DRIVE_CDROM:
      return "optical drive";
    default:
      return "unknown drive";
  }
}

UINT DriveType(const wchar_t* path) {
  wchar_t root[MAX_PATH + 1];
  return GetVolumePathNameW(path, root, MAX_PATH + 1) ? GetDriveTypeW(root) : DRIVE_UNKNOWN;
}

MediumReach ReachOfDrive(UINT type) {
  switch (type) {
    case DRIVE_FIXED:
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
      return MediumReach::kThroughFileSystem;
    default:
      return MediumReach::kOutOfReach;
  }
}

// The file system's name ("NTFS", "exFAT"), asked through a handle of the directory itself.
std::string FileSystemName(const wchar_t* directory) {
  const HANDLE handle = CreateFileW(directory, FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return "";
  wchar_t name[MAX_PATH + 1] = {};
  const BOOL known = GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr,
                                                   name, MAX_PATH + 1);
  CloseHandle(handle);
  return known ? Utf8FromWide(name) : "";
}

}  // namespace

MediumReach ReachOfVolume(const wchar_t* path) { return ReachOfDrive(DriveType(path)); }

StorageLayers QueryStorageLayers(const wchar_t* directory) {
  StorageLayers layers;
  const DWORD attributes = GetFileAttributesW(directory);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return layers;
  }
  const UINT type = DriveType(directory);
  layers.fileSystemType = FileSystemName(directory);
  // A network share or a RAM disk often reports "NTFS" of itself: the notes name the drive too.
  if (layers.fileSystemType.empty()) {
    layers.fileSystemType = DriveTypeName(type);
  } else if (type == DRIVE_REMOTE || type == DRIVE_RAMDISK) {
    layers.fileSystemType += std::string(", ") + DriveTypeName(type);
  }
  layers.reach = ReachOfDrive(type);
  return layers;
}
