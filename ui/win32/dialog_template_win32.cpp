#include "ui/win32/dialog_template_win32.h"

#include "resources/resource_ids.h"

namespace {

// Appends the fields of an extended template in their order and alignment.
class TemplateWriter {
 public:
  std::vector<WORD> words;

  void Word(WORD value) { words.push_back(value); }
  void DoubleWord(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Coordinate(int value) { Word(static_cast<WORD>(static_cast<short>(value))); }
  void Text(const wchar_t* text) {
    for (; *text != L'\0'; ++text) Word(static_cast<WORD>(*text));
    Word(0);
  }
  // A predefined window class or resource by its number.
  void Ordinal(WORD value) {
    Word(0xFFFF);
    Word(value);
  }
  void AlignToDoubleWord() {
    if (words.size() % 2 != 0) Word(0);
  }
};

DWORD Has(unsigned style, unsigned flag, DWORD windowsStyle) {
  return (style & flag) != 0 ? windowsStyle : 0;
}

// The window class (as an ordinal of the predefined ones, or by name) and style of a control.
struct ControlClass {
  WORD ordinal;  // 0: by name
  const wchar_t* name;
  DWORD style;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kEditClass = 0x0081;
constexpr WORD kStaticClass = 0x0082;

ControlClass ClassOf(const ControlTemplate& control) {
  const unsigned s = control.style;
  switch (control.kind) {
    case ControlKind::kPushButton:
      return {kButtonClass, nullptr, BS_PUSHBUTTON};
    case ControlKind::kDefaultPushButton:
      return {kButtonClass, nullptr, BS_DEFPUSHBUTTON};
    case ControlKind::kRadioButton:
      return {kButtonClass, nullptr, BS_AUTORADIOBUTTON};
    case ControlKind::kCheckBox:
      return {kButtonClass, nullptr, BS_AUTOCHECKBOX};
    case ControlKind::kGroupBox:
      return {kButtonClass, nullptr, BS_GROUPBOX};
    case ControlKind::kEdit:
      return {kEditClass, nullptr,
              ES_LEFT | Has(s, kDigitsOnly, ES_NUMBER) | Has(s, kRightAligned, ES_RIGHT) |
                  Has(s, kMultiLine, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN) |
                  Has(s, kReadOnly, ES_READONLY) | Has(s, kAutoHScroll, ES_AUTOHSCROLL) |
                  Has(s, kVScrollBar, WS_VSCROLL) | Has(s, kHScrollBar, WS_HSCROLL)};
    case ControlKind::kStatic:
      // A path may hold '&', which must show as itself.
      return {kStaticClass, nullptr, SS_LEFT | SS_NOPREFIX};
    case ControlKind::kProgressBar:
      return {0, PROGRESS_CLASSW, 0};
    case ControlKind::kIcon:
      return {kStaticClass, nullptr, SS_ICON};
  }
  return {kStaticClass, nullptr, 0};
}

void WriteControl(TemplateWriter& out, const ControlTemplate& control) {
  const ControlClass windowClass = ClassOf(control);
  const unsigned s = control.style;
  // A bordered edit box gets the sunken edge of its kind, other controls a plain line.
  const bool edit = control.kind == ControlKind::kEdit;
  out.AlignToDoubleWord();
  out.DoubleWord(0);  // help id
  out.DoubleWord(edit ? Has(s, kBorder, WS_EX_CLIENTEDGE) : 0);
  out.DoubleWord(WS_CHILD | WS_VISIBLE | windowClass.style | Has(s, kTabStop, WS_TABSTOP) |
                 Has(s, kGroupStart, WS_GROUP) | (edit ? 0 : Has(s, kBorder, WS_BORDER)));
  out.Coordinate(control.x);
  out.Coordinate(control.y);
  out.Coordinate(control.width);
  out.Coordinate(control.height);
  out.DoubleWord(static_cast<DWORD>(control.id));
  if (windowClass.ordinal != 0) {
    out.Ordinal(windowClass.ordinal);
  } else {
    out.Text(windowClass.name);
  }
  if (control.kind == ControlKind::kIcon) {
    out.Ordinal(IDI_MAIN_ICON);
  } else {
    out.Text(control.text);
  }
  out.Word(0);  // no creation data
}

}  // namespace

std::vector<WORD> BuildDialogTemplate(const DialogTemplate& dialog) {
  TemplateWriter out;
  out.Word(1);        // version
  out.Word(0xFFFF);   // an extended template
  out.DoubleWord(0);  // help id
  out.DoubleWord(0);  // extended style
  out.DoubleWord(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU |
                 (dialog.minimizeBox ? WS_MINIMIZEBOX : 0));
  out.Word(static_cast<WORD>(dialog.controls.size()));
  out.Coordinate(0);
  out.Coordinate(0);
  out.Coordinate(dialog.width);
  out.Coordinate(dialog.height);
  out.Word(0);  // no menu
  out.Word(0);  // the dialog class
  out.Text(dialog.caption);
  out.Word(static_cast<WORD>(dialog.fontPoints));
  out.Word(FW_NORMAL);
  out.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // not italic; the character set
  out.Text(kDialogTypeface);
  for (const ControlTemplate& control : dialog.controls) WriteControl(out, control);
  return out.words;
}
