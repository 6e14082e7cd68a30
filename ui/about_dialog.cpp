/*
 * The About box is a DialogBase on kAboutDialogTemplate and nothing more.
 */
#include "ui/about_dialog.h"

CAboutDlg::CAboutDlg(DialogBase* parent) : DialogBase(kAboutDialogTemplate, parent) {}
