/*
 * Shows progress on the taskbar button through one shell taskbar list, made in the constructor and
 * released in the destructor. Each call goes to the button of the window's root owner. If creating
 * or initialising the list fails, list_ stays null and every call does nothing.
 */
#include "ui/win32/taskbar_progress_win32.h"

#include <shobjidl.h>

namespace {

// A dialog owned by another has no button of its own: its owner's shows it.
HWND ButtonOf(HWND window) { return GetAncestor(window, GA_ROOTOWNER); }

}  // namespace

TaskbarProgress::TaskbarProgress() {
  void* list = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_ITaskbarList3, &list))) {
    list_ = static_cast<ITaskbarList3*>(list);
    // A list whose HrInit fails is released, so no call reaches an uninitialised list.
    if (FAILED(list_->HrInit())) {
      list_->Release();
      list_ = nullptr;
    }
  }
}

TaskbarProgress::~TaskbarProgress() {
  if (list_ != nullptr) list_->Release();
}

void TaskbarProgress::SetPosition(HWND window, int percent) {
  if (list_ != nullptr)
    list_->SetProgressValue(ButtonOf(window), static_cast<ULONGLONG>(percent), 100);
}

void TaskbarProgress::SetError(HWND window, bool error) {
  if (list_ != nullptr) list_->SetProgressState(ButtonOf(window), error ? TBPF_ERROR : TBPF_NORMAL);
}

void TaskbarProgress::Clear(HWND window) {
  if (list_ != nullptr) list_->SetProgressState(ButtonOf(window), TBPF_NOPROGRESS);
}
