// The chart window on Windows: a window of its own, owned by the dialog's window (so that the
// dialog's modality leaves it usable and it goes with the dialog), painting the chart scaled to
// its client area with GDI.
#include <algorithm>
#include <cmath>
#include <vector>

#include "results/run_chart.h"
#include "ui/dialog_window.h"
#include "ui/win32/dialog_template_win32.h"
#include "ui/win32/window_handle.h"

namespace {

// Registered by each Create; only the first registration in the process succeeds.
constexpr const wchar_t* kClassName = L"KestrumRunChart";
constexpr int kUnits = 10;  // logical units a canvas unit, so that GDI's integers keep tenths
constexpr int kWindowWidth = 820, kWindowHeight = 520;  // pixels at 96 DPI

COLORREF ColorOf(ChartColor c) { return RGB(c.red, c.green, c.blue); }
// Rounds to the nearest logical unit, for example 12.34 canvas units become lround(123.4) = 123.
int Logical(double canvas) { return static_cast<int>(std::lround(canvas * kUnits)); }

void Paint(HDC dc, const RECT& client, const Chart& chart) {
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // A canvas without area would give a zero window extent, which the mapping cannot use, so the
  // window stays white.
  if (chart.width <= 0 || chart.height <= 0) return;
  // The whole canvas, as large as the window allows, in its middle.
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExtEx(dc, Logical(chart.width), Logical(chart.height), nullptr);
  // MM_ISOTROPIC keeps one scale for both axes. For example, an 800 by 400 canvas (extent 8000 by
  // 4000) in a 1000 by 1000 client is scaled by 1/8 and covers 1000 by 500.
  SetViewportExtEx(dc, client.right, client.bottom, nullptr);
  for (const ChartRect& r : chart.rects) {
    // Right and bottom are rounded from x + width, not from the rounded x, so rectangles that
    // touch on the canvas touch here.
    const RECT area = {Logical(r.x), Logical(r.y), Logical(r.x + r.width), Logical(r.y + r.height)};
    HBRUSH brush = CreateSolidBrush(ColorOf(r.fill));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
  }
  for (const ChartLine& line : chart.lines) {
    const LOGBRUSH brush = {BS_SOLID, ColorOf(line.color), 0};
    // A geometric pen takes its width in logical units, so lines thicken with the window; flat
    // caps end them exactly at their points.
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | (line.dashed ? PS_DASH : PS_SOLID) | PS_ENDCAP_FLAT,
                            static_cast<DWORD>(Logical(line.width)), &brush, 0, nullptr);
    // The previous pen is selected back before the pen is deleted, since a pen still selected into
    // the DC must not be deleted.
    HGDIOBJ previous = SelectObject(dc, pen);
    std::vector<POINT> points;
    for (const ChartPoint& p : line.points) points.push_back({Logical(p.x), Logical(p.y)});
    Polyline(dc, points.data(), static_cast<int>(points.size()));
    SelectObject(dc, previous);
    DeleteObject(pen);
  }
  // Text is drawn without an opaque box, so the chart beneath it stays visible.
  SetBkMode(dc, TRANSPARENT);
  for (const ChartText& text : chart.texts) {
    // A negative height asks for the character height rather than the cell height, in logical
    // units so that text scales with the chart.
    HFONT font = CreateFontW(-Logical(text.size), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, kDialogTypeface);
    HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, ColorOf(text.color));
    const UINT align = text.anchor == TextAnchor::kStart    ? TA_LEFT
                       : text.anchor == TextAnchor::kMiddle ? TA_CENTER
                                                            : TA_RIGHT;
    // The anchor picks the horizontal alignment; the y coordinate is the text's baseline.
    SetTextAlign(dc, align | TA_BASELINE);
    TextOutW(dc, Logical(text.at.x), Logical(text.at.y), text.text.c_str(),
             static_cast<int>(text.text.size()));
    SelectObject(dc, previous);
    DeleteObject(font);
  }
}

// Owns its window and a copy of the last chart. The window is created on the first Show and kept
// while hidden.
class Win32ChartWindow : public ChartWindow {
 public:
  explicit Win32ChartWindow(HWND owner) : owner_(owner) {}
  ~Win32ChartWindow() override {
    if (window_ != nullptr) DestroyWindow(window_);
  }

  void Show(const Chart& chart, const wchar_t* caption) override {
    chart_ = chart;
    // If Create fails, window_ stays null and the next Show tries again.
    if (window_ == nullptr && !Create()) return;
    SetWindowTextW(window_, caption);
    ShowWindow(window_, SW_SHOWNORMAL);
    SetForegroundWindow(window_);
    InvalidateRect(window_, nullptr, FALSE);
  }

  // While the window is hidden the chart is only stored; the next Show paints it.
  void Update(const Chart& chart) override {
    chart_ = chart;
    if (window_ != nullptr && IsWindowVisible(window_)) InvalidateRect(window_, nullptr, FALSE);
  }

 private:
  bool Create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);  // fails harmlessly once the class is there
    // Over the dialog, and on the screen, as large on it as the dialog's DPI makes the dialog.
    RECT owner = {}, screen = {};
    GetWindowRect(owner_, &owner);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
    // Scaled from 96 DPI by the owner's DPI, for example 820 at 144 DPI becomes 1230 pixels, then
    // limited to the work area.
    const int dpi = static_cast<int>(GetDpiForWindow(owner_));
    const int width = std::min<int>(MulDiv(kWindowWidth, dpi, USER_DEFAULT_SCREEN_DPI),
                                    screen.right - screen.left);
    const int height = std::min<int>(MulDiv(kWindowHeight, dpi, USER_DEFAULT_SCREEN_DPI),
                                     screen.bottom - screen.top);
    // The window is offset 40 pixels from the owner's corner and kept inside the work area. The
    // clamp's bounds stay in order because the size was limited to the work area.
    const int left = std::clamp<int>(owner.left + 40, screen.left, screen.right - width);
    const int top = std::clamp<int>(owner.top + 40, screen.top, screen.bottom - height);
    // this travels as the create parameter so that WindowProc can store it on WM_NCCREATE.
    window_ = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, left, top, width, height,
                              owner_, nullptr, instance, this);
    return window_ != nullptr;
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Messages that come before WM_NCCREATE find no pointer stored yet, so self is null for them.
    auto* self = reinterpret_cast<Win32ChartWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        if (self != nullptr) Paint(dc, client, self->chart_);
        EndPaint(window, &paint);
        return 0;
      }
      // The scale depends on the client size, so the whole client is repainted; Paint fills the
      // background itself, so nothing is erased.
      case WM_SIZE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
      case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: the size the system proposes keeps it as large.
        const auto* size = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, size->left, size->top, size->right - size->left,
                     size->bottom - size->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_CLOSE:
        ShowWindow(window, SW_HIDE);  // closing hides it; the dialog's end destroys it
        return 0;
      case WM_NCDESTROY:
        // Whether the owner or the destructor destroyed the window, the handle is cleared, so the
        // destructor does not destroy it twice and the next Show creates a new one.
        if (self != nullptr) self->window_ = nullptr;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  HWND owner_;
  HWND window_ = nullptr;
  Chart chart_;
};

}  // namespace

std::unique_ptr<ChartWindow> CreateChartWindow(DialogWindow& owner) {
  // The dialog's window becomes the owner.
  return std::make_unique<Win32ChartWindow>(WindowHandle(&owner));
}
