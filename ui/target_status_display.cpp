/*
 * Judges the target once and carries the verdict into the main dialog's label, status line,
 * caption and enabled states. The same status is returned for the caller to decide on.
 */
#include "ui/target_status_display.h"

#include "resources/resource_ids.h"

namespace {

// The start button for writing and the size group that only writing uses.
constexpr int kWriteControls[] = {IDC_WRITE_VERIFY, IDC_ALL_SPACE, IDC_ONLY_SIZE, IDC_SIZE_MB,
                                  IDC_MBYTE_LABEL};

}  // namespace

TargetStatus RefreshTargetStatus(DialogControls& mainDialog) {
  const TargetStatus status = JudgeTarget();
  mainDialog.SetText(IDC_PATH_LABEL, status.pathLabel.c_str());
  mainDialog.Enable(IDC_REFRESH, status.RefreshOffered());
  // Without a caption, the control keeps whatever text it had.
  if (status.allSpaceCaption) mainDialog.SetText(IDC_ALL_SPACE, status.allSpaceCaption->c_str());
  for (int id : kWriteControls) mainDialog.Enable(id, status.WriteOffered());
  mainDialog.Enable(IDC_VERIFY, status.VerifyOffered());
  mainDialog.Enable(IDC_QUICK_PROBE, status.ProbeOffered());
  mainDialog.SetText(IDC_FILE_STATUS, status.fileStatus.c_str());
  return status;
}
