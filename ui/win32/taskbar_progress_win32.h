// The taskbar button of the program shows a run's progress bar: its share done, and the error
// state of a run that found a problem. Where the shell offers no taskbar list (no COM on the
// thread, an old system), nothing shows and nothing else changes. User-interface thread.
#pragma once

#include "ui/win32/window_handle.h"

struct ITaskbarList3;

class TaskbarProgress {
 public:
  TaskbarProgress();
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // On the taskbar button of the window that owns `window`.
  void SetPosition(HWND window, int percent);
  void SetError(HWND window, bool error);
  void Clear(HWND window);

 private:
  ITaskbarList3* list_ = nullptr;
};
