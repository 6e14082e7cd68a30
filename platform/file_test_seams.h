// What tests asked of File (ForceCachedIoForTesting, FailLockingForTesting), for the platforms'
// opens (file_posix.cpp, file_win32.cpp). Any thread.
#pragma once

bool CachedIoForcedForTesting();
unsigned LockFailureForTesting();  // 0: none
