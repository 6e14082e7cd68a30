/*
 * Runs the main dialog modally; InitInstance returns when it closes.
 */
#include "ui/kestrum_app.h"

#include "ui/main_dialog.h"

void CKestrumApp::InitInstance() {
  CKestrumDlg dialog;
  dialog.DoModal();
}
