#include "ui/kestrum_app.h"

#include "ui/main_dialog.h"

bool CKestrumApp::InitInstance() {
  CKestrumDlg dialog;
  dialog.DoModal();
  return false;
}
