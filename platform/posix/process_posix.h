// What the programs this process starts share on POSIX: their argument vector, SIGCHLD's
// default handling put back first (inherited as ignored, it would let the system reap a child
// unseen), and the wait for their end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// `program` and `arguments` as execve takes them, ending in null; they must outlive it.
std::vector<char*> ArgumentVector(const std::string& program,
                                  const std::vector<std::string>& arguments);

// Puts back SIGCHLD's default handling. Returns 0 or the error.
unsigned RestoreChildSignal();

// Waits for `process` to end and stores its exit status in `status` (128 + the signal that
// ended it). Returns 0 or the error, with `status` untouched.
unsigned WaitForExit(pid_t process, int* status);
