// Drives kestrum.exe as a user would, from a process of its own: chooses a folder in the
// shell's folder browser, writes and verifies a few MByte, reads the completion text from the
// progress dialog and checks the copy to the clipboard, verifies again after a byte changed,
// and checks the About box of the system menu and the language switch; takes screenshots of the
// dialogs on the way. Runs under Wine on a virtual X display (tests/win32_ui/run_gui_test.sh) as
// well as on Windows.
//
// With --dpi, it only checks that kestrum.exe draws its dialogs at the screen's DPI, prints
// their sizes and takes their screenshots: the main dialog, and the progress dialog of a verify
// pass over the test files of the run before.
//
// Usage: kestrum_gui_driver [--dpi DPI] KESTRUM_EXE TARGET_DIRECTORY [SCREENSHOT_DIRECTORY]
// Exit status 0 when every check held; each failed check is printed.
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "resources/version.h"
#include "tests/win32_ui/screenshot_win32.h"
#include "ui/win32/window_handle.h"

namespace {

constexpr int kWaitMilliseconds = 60000;
int failures = 0;

// Prints `text` as UTF-8, whatever the console's code page.
void Print(std::FILE* stream, const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
  std::fputs(utf8.c_str(), stream);
  std::fflush(stream);
}

void Fail(const std::wstring& what) {
  ++failures;
  Print(stderr, L"FAIL: " + what + L"\n");
}

std::wstring Text(HWND window) {
  std::vector<wchar_t> text(static_cast<size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1);
  SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  return text.data();
}

std::wstring ItemText(HWND dialog, int id) { return Text(GetDlgItem(dialog, id)); }

// Brings `window` to the front, fully drawn, and saves it as `name`.bmp in `directory` (if one
// is given).
void Screenshot(HWND window, const std::wstring& directory, const std::wstring& name) {
  if (directory.empty()) return;
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr,
               RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(500);
  if (!SaveWindowAsBitmap(window, directory + L"\\" + name + L".bmp")) {
    Fail(L"cannot save the screenshot " + name);
  }
}

// A click as the button gets it from the mouse; it is handled in kestrum's own message loop.
void Click(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool ClassIs(HWND window, const wchar_t* name) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  return lstrcmpiW(className, name) == 0;
}

struct WindowQuery {
  DWORD process;
  std::wstring className;
  std::wstring caption;
  std::vector<HWND> skip;
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  auto* query = reinterpret_cast<WindowQuery*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != query->process || !IsWindowVisible(window) ||
      !ClassIs(window, query->className.c_str())) {
    return TRUE;
  }
  for (HWND skipped : query->skip) {
    if (skipped == window) return TRUE;
  }
  if (!query->caption.empty() && Text(window) != query->caption) return TRUE;
  query->found = window;
  return FALSE;
}

// Waits for a visible top-level window of `process` of the class `className` with `caption`
// (any caption when empty) that is not one of `skip`. Null when none came.
HWND WaitForWindow(DWORD process, const std::wstring& className, const std::wstring& caption,
                   std::vector<HWND> skip = {}) {
  for (int waited = 0; waited < kWaitMilliseconds; waited += 50) {
    WindowQuery query{process, className, caption, skip};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
    if (query.found != nullptr) return query.found;
    Sleep(50);
  }
  Fail(L"no window '" + caption + L"' came");
  return nullptr;
}

HWND WaitForDialog(DWORD process, const std::wstring& caption, std::vector<HWND> skip = {}) {
  return WaitForWindow(process, L"#32770", caption, std::move(skip));
}

bool WaitUntil(const std::function<bool()>& holds) {
  for (int waited = 0; waited < kWaitMilliseconds; waited += 50) {
    if (holds()) return true;
    Sleep(50);
  }
  return false;
}

bool ExpectText(HWND dialog, int id, const std::wstring& expected) {
  if (WaitUntil([&] { return ItemText(dialog, id) == expected; })) return true;
  Fail(L"control " + std::to_wstring(id) + L" shows '" + ItemText(dialog, id) + L"', not '" +
       expected + L"'");
  return false;
}

// The first child of `window` for which `matches` holds, or null.
HWND FindChild(HWND window, const std::function<bool(HWND)>& matches) {
  struct Search {
    const std::function<bool(HWND)>& matches;
    HWND found = nullptr;
  } search{matches};
  EnumChildWindows(
      window,
      [](HWND child, LPARAM parameter) -> BOOL {
        auto* search = reinterpret_cast<Search*>(parameter);
        if (!search->matches(child)) return TRUE;
        search->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

// The state of the progress bar: PBST_NORMAL or PBST_ERROR.
LRESULT BarState(HWND dialog) {
  return SendDlgItemMessageW(dialog, IDC_PROGRESS_BAR, PBM_GETSTATE, 0, 0);
}

// Wine keeps no state of a progress bar (it answers PBST_NORMAL to every question) and draws
// every bar alike, so there the error state can be neither read nor seen.
bool BarStateIsKept() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
}

// Word 5 of the first sector of the second MByte.
// The result box does not wrap: every line of it, as its own font draws it, fits its width.
void ExpectLinesFit(HWND dialog, int id) {
  HWND box = GetDlgItem(dialog, id);
  RECT rect = {};
  SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
  HDC dc = GetDC(box);
  HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  const std::wstring text = Text(box);
  for (size_t start = 0, end; start < text.size(); start = end + 2) {
    end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    SIZE size = {};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    if (size.cx > rect.right - rect.left) {
      Fail(L"the line '" + line + L"' is wider than the result box");
    }
  }
  SelectObject(dc, font);
  ReleaseDC(box, dc);
}

constexpr LONGLONG kChangedByte = 1048576 + 8 * 5;

// Changes every bit of the byte at `position` of the file, as a failing medium would.
bool FlipByte(const std::wstring& path, LONGLONG position) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Fail(L"cannot open " + path);
    return false;
  }
  unsigned char byte = 0;
  DWORD done = 0;
  LARGE_INTEGER at;
  at.QuadPart = position;
  bool changed = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
                 ReadFile(file, &byte, 1, &done, nullptr) && done == 1;
  byte = static_cast<unsigned char>(~byte);
  changed = changed && SetFilePointerEx(file, at, nullptr, FILE_BEGIN) &&
            WriteFile(file, &byte, 1, &done, nullptr) && done == 1;
  CloseHandle(file);
  if (!changed) Fail(L"cannot change " + path);
  return changed;
}

// Chooses the first folder on the medium where the folder browser starts, as a user does with
// the keyboard: the right arrow opens the medium's branch of the tree, and again steps into its
// first folder.
// Returns whether the main dialog then shows `target` as its path.
bool ChooseFolder(DWORD process, HWND main, const std::wstring& target) {
  Click(main, IDC_SELECT_PATH);
  HWND browser = WaitForDialog(process, L"", {main});
  if (browser == nullptr) return false;
  HWND tree = FindChild(browser, [](HWND item) { return ClassIs(item, L"SysTreeView32"); });
  if (tree == nullptr) {
    Fail(L"the folder browser has no tree of folders");
    return false;
  }
  Sleep(1500);  // the browser selects the start folder once it has filled its tree
  for (int step = 0; step < 2; ++step) {
    PostMessageW(tree, WM_KEYDOWN, VK_RIGHT, 1);
    PostMessageW(tree, WM_KEYUP, VK_RIGHT, 0xC0000001);
    Sleep(500);  // and fills a branch as it opens
  }
  Click(browser, IDOK);
  return ExpectText(main, IDC_PATH_LABEL, target);
}

// Answers the message box that a start shows before a partial test, and waits for the run.
// Message boxes bear the program's name, as the main dialog does.
HWND StartWriteTest(DWORD process, HWND main) {
  Click(main, IDC_WRITE_VERIFY);
  HWND note = WaitForDialog(process, L"Kestrum", {main});
  if (note == nullptr) return nullptr;
  Click(note, IDOK);
  return WaitForDialog(process, L"Kestrum | 执行中");
}

// Starts kestrum.exe; its process handle, or null when it cannot start.
HANDLE Start(const std::wstring& program) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child = {};
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &child)) {
    Fail(L"cannot start " + program);
    return nullptr;
  }
  CloseHandle(child.hThread);
  return child.hProcess;
}

// Waits for kestrum.exe to end after its main dialog was closed; it must end with 0.
void AwaitEnd(HANDLE child) {
  if (WaitForSingleObject(child, kWaitMilliseconds) != WAIT_OBJECT_0) {
    Fail(L"kestrum.exe did not end");
    TerminateProcess(child, 1);
  }
  DWORD exitCode = 1;
  GetExitCodeProcess(child, &exitCode);
  if (exitCode != 0) Fail(L"kestrum.exe ended with " + std::to_wstring(exitCode));
  CloseHandle(child);
}

void Run(const std::wstring& program, const std::wstring& target, const std::wstring& shots) {
  HANDLE child = Start(program);
  if (child == nullptr) return;
  const DWORD process = GetProcessId(child);

  HWND main = WaitForDialog(process, L"Kestrum");
  if (main != nullptr) {
    ExpectText(main, IDC_PATH_LABEL, L"(未选择)");
    Screenshot(main, shots, L"windows-main-no-target");

    // Never a test in a folder the test did not mean.
    if (!ChooseFolder(process, main, target)) {
      PostMessageW(main, WM_CLOSE, 0, 0);
      main = nullptr;
    }
  }
  if (main != nullptr) {
    ExpectText(main, IDC_FILE_STATUS, L"此路径没有测试用文件存在");
    SendMessageW(GetDlgItem(main, IDC_SIZE_MB), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"3"));
    if (SendDlgItemMessageW(main, IDC_ONLY_SIZE, BM_GETCHECK, 0, 0) != BST_CHECKED) {
      Fail(L"typing a size does not choose it");
    }

    if (HWND progress = StartWriteTest(process, main)) {
      ExpectText(progress, IDCANCEL, L"OK");
      const std::wstring result = ItemText(progress, IDC_RESULT_TEXT);
      if (result.find(L"测试已完成,没有发现错误.\r\n现在可以删除测试用文件 *.kst 或再次进行测试") ==
              std::wstring::npos ||
          result.find(L"写入速度: ") == std::wstring::npos ||
          result.find(L"读取速度: ") == std::wstring::npos) {
        Fail(L"the progress dialog ends with '" + result + L"'");
      }
      if (BarState(progress) == PBST_ERROR) Fail(L"the bar of a clean run is in its error state");
      Screenshot(progress, shots, L"windows-progress");
      Click(progress, IDC_COPY);
      if (!WaitUntil([&] { return ClipboardText() == result; })) {
        Fail(L"the clipboard holds '" + ClipboardText() + L"'");
      }
      Click(progress, IDCANCEL);
    }
    ExpectText(main, IDC_FILE_STATUS, L"存在测试用文件: 3 MByte");

    // A sector changed on the medium since: the verify pass reports it, the bar turns to its
    // error state.
    if (FlipByte(target + L"\\1.kst", kChangedByte)) {
      Click(main, IDC_VERIFY);
      if (HWND progress = WaitForDialog(process, L"Kestrum | 执行中")) {
        ExpectText(progress, IDCANCEL, L"OK");
        const std::wstring report = ItemText(progress, IDC_RESULT_TEXT);
        if (report.find(L"媒介可能有问题\r\n") == std::wstring::npos ||
            report.find(L"第一个错误位于偏移: 0x0000000000100028\r\n") == std::wstring::npos ||
            report.find(L"注意: 测试用文件在 3 MByte 处就结束了") == std::wstring::npos) {
          Fail(L"the verify pass reports '" + report + L"'");
        }
        ExpectLinesFit(progress, IDC_RESULT_TEXT);  // the line of files that end early among them
        if (BarStateIsKept() && BarState(progress) != PBST_ERROR) {
          Fail(L"the bar of a run that found damage is not in its error state");
        }
        Screenshot(progress, shots, L"windows-progress-report");
        // The chart of the run hangs in the system menu; Ctrl+M brings it back once closed.
        PostMessageW(progress, WM_SYSCOMMAND, IDM_RUN_CHART, 0);
        if (HWND chart = WaitForWindow(process, L"KestrumRunChart", L"按位置的速度和扇区状态")) {
          Screenshot(chart, shots, L"windows-run-chart");
          SendMessageW(chart, WM_CLOSE, 0, 0);
          if (IsWindowVisible(chart)) Fail(L"the chart window stays after it was closed");
          SetForegroundWindow(progress);
          for (const auto& [key, flags] : {std::pair<BYTE, DWORD>{VK_CONTROL, 0},
                                           {'M', 0},
                                           {'M', KEYEVENTF_KEYUP},
                                           {VK_CONTROL, KEYEVENTF_KEYUP}}) {
            keybd_event(key, 0, flags, 0);
          }
          if (!WaitUntil([&] { return IsWindowVisible(chart) != FALSE; })) {
            Fail(L"Ctrl+M does not bring the chart window back");
          }
        }
        Click(progress, IDCANCEL);
      }
    }

    // Over the files of that run, writing asks whether to continue them; Yes writes on to the
    // size given, and the verify pass checks them all, the byte changed before still found.
    SendMessageW(GetDlgItem(main, IDC_SIZE_MB), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"5"));
    Click(main, IDC_WRITE_VERIFY);
    if (HWND question = WaitForDialog(process, L"Kestrum", {main})) {
      if (FindChild(question, [](HWND item) {
            return Text(item) ==
                   L"此路径存在 3 MByte 测试用文件, 可能是一次中断的写入留下的.\r\n"
                   L"是否在其后继续写入, 然后测试全部测试用文件?";
          }) == nullptr) {
        Fail(L"writing over the files of a run does not ask whether to continue them");
      }
      Click(question, IDYES);
      if (HWND note = WaitForDialog(process, L"Kestrum", {main, question})) {
        Click(note, IDOK);
        if (HWND progress = WaitForDialog(process, L"Kestrum | 执行中")) {
          ExpectText(progress, IDCANCEL, L"OK");
          const std::wstring report = ItemText(progress, IDC_RESULT_TEXT);
          if (report.rfind(L"继续写入: 保留已有的 3 MByte 测试用文件, 在其后写入\r\n", 0) != 0 ||
              report.find(L"第一个错误位于偏移: 0x0000000000100028\r\n") == std::wstring::npos) {
            Fail(L"the continued run reports '" + report + L"'");
          }
          Click(progress, IDCANCEL);
        }
      }
    }
    ExpectText(main, IDC_FILE_STATUS, L"存在测试用文件: 5 MByte");

    // The About box hangs in the system menu.
    PostMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    if (HWND about = WaitForDialog(process, L"Kestrum", {main})) {
      if (FindChild(about, [](HWND item) {
            return Text(item) == L"Kestrum  V" KESTRUM_WIDE_VERSION;
          }) == nullptr) {
        Fail(L"the About box does not name the program and its version");
      }
      Click(about, IDOK);
    }

    Click(main, IDC_LANGUAGE_1);
    ExpectText(main, IDC_SELECT_PATH, L"選擇路徑");
    ExpectText(main, IDC_FILE_STATUS, L"存在測試用檔案: 5 MByte.");
    Screenshot(main, shots, L"windows-main-language-1");
    PostMessageW(main, WM_CLOSE, 0, 0);
  }
  AwaitEnd(child);
}

// Prints the size of `dialog`'s client area in pixels as "NAME WIDTH HEIGHT".
void PrintSize(const wchar_t* name, HWND dialog) {
  RECT client = {};
  GetClientRect(dialog, &client);
  Print(stdout, std::wstring(name) + L" " + std::to_wstring(client.right) + L" " +
                    std::to_wstring(client.bottom) + L"\n");
}

// The dialogs at the screen's DPI of `dpi` (96 is 100 %): kestrum.exe must draw them at that
// DPI. Prints the sizes of the main dialog, of the progress dialog of a verify pass over the
// test files that Run left and of its chart window (run_gui_test.sh compares them with their
// sizes at 96 DPI), and takes the dialogs' screenshots, named with the scale in percent.
void RunScaled(const std::wstring& program, const std::wstring& target, const std::wstring& shots,
               UINT dpi) {
  HANDLE child = Start(program);
  if (child == nullptr) return;
  const DWORD process = GetProcessId(child);
  const std::wstring percent = std::to_wstring(dpi * 100 / USER_DEFAULT_SCREEN_DPI);

  if (HWND main = WaitForDialog(process, L"Kestrum")) {
    if (GetDpiForWindow(main) != dpi) {
      Fail(L"kestrum.exe draws its dialogs at " + std::to_wstring(GetDpiForWindow(main)) +
           L" DPI, not at the screen's " + std::to_wstring(dpi));
    }
    PrintSize(L"main", main);
    Screenshot(main, shots, L"windows-main-" + percent);
    if (ChooseFolder(process, main, target)) {
      Click(main, IDC_VERIFY);
      if (HWND progress = WaitForDialog(process, L"Kestrum | 执行中")) {
        ExpectText(progress, IDCANCEL, L"OK");
        PrintSize(L"progress", progress);
        Screenshot(progress, shots, L"windows-progress-report-" + percent);
        PostMessageW(progress, WM_SYSCOMMAND, IDM_RUN_CHART, 0);
        if (HWND chart = WaitForWindow(process, L"KestrumRunChart", L"按位置的速度和扇区状态")) {
          PrintSize(L"chart", chart);
          SendMessageW(chart, WM_CLOSE, 0, 0);
        }
        Click(progress, IDCANCEL);
      }
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
  }
  AwaitEnd(child);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  // Sizes and screenshots in the screen's own pixels, whatever its DPI.
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  const bool scaled = argc > 2 && std::wstring(argv[1]) == L"--dpi";
  const UINT dpi = scaled ? static_cast<UINT>(_wtoi(argv[2])) : 0;
  if (scaled) {
    argc -= 2;
    argv += 2;
  }
  if (argc < 3 || (scaled && dpi == 0)) {
    Print(stderr, std::wstring(L"usage: kestrum_gui_driver [--dpi DPI] KESTRUM_EXE "
                               L"TARGET_DIRECTORY [SCREENSHOT_DIRECTORY]\n"));
    return 2;
  }
  if (scaled) {
    RunScaled(argv[1], argv[2], argc > 3 ? argv[3] : L"", dpi);
  } else {
    Run(argv[1], argv[2], argc > 3 ? argv[3] : L"");
  }
  if (failures == 0) Print(stdout, L"every check held\n");
  return failures == 0 ? 0 : 1;
}
