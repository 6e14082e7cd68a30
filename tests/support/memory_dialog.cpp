/*
 * Keeps a text selection on whole characters of the control's text and copies the selected part to
 * the in-memory clipboard.
 */
#include "tests/support/memory_dialog.h"

#include <algorithm>

#include "platform/text.h"

void MemoryDialog::SelectText(int id, int first, int last) {
  Control& control = controls[id];
  const int length = static_cast<int>(control.text.size());
  // A selection starts and ends between whole characters, as a text box keeps it.
  auto whole = [&control](int position) {
    return static_cast<int>(WholeCharacters(control.text.c_str(), static_cast<size_t>(position)));
  };
  control.selectionFirst = whole(std::clamp(first, 0, length));
  // Clamping the end from the adjusted start keeps it from falling before the start: first 5 and
  // last 2 give an empty selection at 5.
  control.selectionLast = whole(std::clamp(last, control.selectionFirst, length));
}

void MemoryDialog::CopySelection(int id) {
  const Control& control = controls[id];
  clipboard =
      control.text.substr(control.selectionFirst, control.selectionLast - control.selectionFirst);
}
