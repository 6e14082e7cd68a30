#include "ui/start_buttons.h"

#include <string>

#include "resources/resource_ids.h"
#include "ui/target_status_display.h"

StartDecision StartTest(DialogControls& mainDialog, StartTestHost& host, bool write) {
  StartChoice choice{write, std::nullopt, mainDialog.IsChecked(IDC_ENDLESS)};
  // An empty or unreadable size field asks for nothing, which the size check refuses.
  if (!mainDialog.IsChecked(IDC_ALL_SPACE)) {
    choice.sizeMB = ParseSizeMB(mainDialog.GetText(IDC_SIZE_MB)).value_or(0);
  }
  StartDecision decision = DecideStart(choice, nullptr);
  // No is the refusal of the files in the way, without a word more.
  if (decision.continueQuestion) {
    if (!host.Ask(decision.continueQuestion->c_str())) return decision;
    choice.continueWrite = true;
    decision = DecideStart(choice, nullptr);
  }
  if (decision.refusal != StartRefusal::kNone) {
    host.ShowMessage(decision.refusalText.c_str(), MessageKind::kRefusal);
    if (decision.refreshTarget) RefreshTargetStatus(mainDialog);
    // A second click then asks for exactly the free space.
    if (decision.freeMB) mainDialog.SetText(IDC_SIZE_MB, std::to_wstring(*decision.freeMB).c_str());
    return decision;
  }
  for (const std::wstring& note : decision.notes) {
    host.ShowMessage(note.c_str(), MessageKind::kNote);
  }
  host.RunProgressDialog();
  RefreshTargetStatus(mainDialog);
  return decision;
}
