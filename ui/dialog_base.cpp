/*
 * Builds each dialog's window, reporting to the dialog, under its parent's window.
 */
#include "ui/dialog_base.h"

DialogBase::DialogBase(const DialogTemplate& dialogTemplate, DialogBase* parent)
    : window_(CreateDialogWindow(dialogTemplate, *this,
                                 parent != nullptr ? &parent->Window() : nullptr)) {}
