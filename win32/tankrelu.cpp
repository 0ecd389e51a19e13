// SPDX-License-Identifier: MIT
#include "win32/tankrelu.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "display/displaytable.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/unicode_win.h"
#include "platform/windowplacement.h"
#include "win32/colors.h"
#include "win32/logfile.h"
#include "win32/messageboxes.h"
#include "win32/resourceids.h"
#include "win32/tankrelhelpu.h"

#ifndef TANKREL_HOME_PAGE
#error "TANKREL_HOME_PAGE must be defined by the build"
#endif

namespace tankrel {

namespace {

// The work areas (task bar left out) of the current monitors, the primary one
// first.
BOOL CALLBACK addWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    // Called by EnumDisplayMonitors once per monitor. data is the vector being filled.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoW(monitor, &info)) {
        auto& areas = *reinterpret_cast<std::vector<ScreenRect>*>(data);
        const RECT& r = info.rcWork;
        // Converts the edges to origin plus size. For example, a 1920×1080 monitor with a 40-pixel
        // task bar at the bottom gives {0, 0, 1920, 1040}.
        const ScreenRect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
        // The primary monitor goes to the front whatever order the enumeration uses, so the first
        // element is the primary one.
        if (info.dwFlags & MONITORINFOF_PRIMARY)
            areas.insert(areas.begin(), area);
        else
            areas.push_back(area);
    }
    // Returning TRUE goes on to the next monitor. A monitor whose info cannot be read is left out
    // rather than ending the enumeration.
    return TRUE;
}

// The vector is passed to windowPosition as filled, which may mean empty.
std::vector<ScreenRect> availableScreenAreas() {
    std::vector<ScreenRect> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, addWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

constexpr const wchar_t* kWindowClass = L"TankrelF";
constexpr const wchar_t* kPanelClass = L"TankrelPanel";
// Both styles are also passed to AdjustWindowRectExForDpi in frameFor. This keeps the computed
// frame sizes matching the window actually created.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = 0;
// Child control ids start above the dialog manager's IDOK and IDCANCEL.
constexpr int kFirstControlId = 100;

// The executable's module handle, used as the instance of every window created here.
HINSTANCE moduleInstance() { return ::GetModuleHandleW(nullptr); }

// Bold Arial in the ANSI character set; the underline is used only by the title font.
HFONT arialBold(int pixelHeight, bool underline) {
    // A negative height asks for the character height (the em), as designed.
    return ::CreateFontW(-pixelHeight, 0, 0, 0, FW_BOLD, FALSE, underline ? TRUE : FALSE, FALSE,
                         ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, L"Arial");
}

// Takes the handle by reference and nulls it, so a second call deletes nothing.
void deleteObject(HGDIOBJ& object) {
    if (object) ::DeleteObject(object);
    object = nullptr;
}

}  // namespace

// Must run before any TTankrelF is constructed. It also registers the help window's class.
void TTankrelF::registerClasses(HINSTANCE instance) {
    WNDCLASSEXW main{};
    main.cbSize = sizeof main;
    main.lpfnWndProc = windowProc;
    main.hInstance = instance;
    main.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    main.lpszClassName = kWindowClass;
    main.hIcon = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIconId),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                                 ::GetSystemMetrics(SM_CYICON), LR_SHARED));
    main.hIconSm = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(kApplicationIconId),
                                                   IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                   ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    ::RegisterClassExW(&main);

    // The panel class has no background brush; panelProc paints the panel gray on WM_ERASEBKGND.
    WNDCLASSEXW panel{};
    panel.cbSize = sizeof panel;
    panel.lpfnWndProc = panelProc;
    panel.hInstance = instance;
    panel.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    panel.lpszClassName = kPanelClass;
    ::RegisterClassExW(&panel);

    TTankrelFhelp::registerClass(instance);
}

// Order matters: the fonts need m_dpi, and the controls need the window as parent. windowProc
// gives default handling until m_controls is non-empty, so handle runs only once the first control
// has been added.
TTankrelF::TTankrelF(const TankrelServices& services, bool quitOnClose)
    : m_services(services), m_quitOnClose(quitOnClose) {
    m_workspaceBrush = ::CreateSolidBrush(kAppWorkSpace);
    m_grayBrush = ::CreateSolidBrush(kGray);
    m_whiteBrush = ::CreateSolidBrush(kWhite);
    m_aquaBrush = ::CreateSolidBrush(kAqua);

    // The menu must exist before the window, so that it can be given to CreateWindowExW. The
    // window then owns it and destroys it with itself.
    createMenu();
    // The 400×600 size is provisional. layOut then sets the size from kClientMinSize, and
    // FormCreate moves the window to the saved position.
    m_hwnd =
        ::CreateWindowExW(kWindowExStyle, kWindowClass, L"Morvane", kWindowStyle, kDesignedLeft,
                          kDesignedTop, 400, 600, nullptr, m_menu, moduleInstance(), this);
    if (!m_hwnd) throw std::runtime_error("The main window could not be created");
    m_dpi = ::GetDpiForWindow(m_hwnd);
    if (m_dpi == 0) m_dpi = 96;
    createFonts();
    createInputs();
    createResults();
    createButtons();
    // Each row's editName must match a name given in createResults, or that row's entry stays
    // null.
    for (std::size_t row = 0; row < kDisplayRows.size(); ++row)
        m_displayEdits[row] = control(kDisplayRows[row].editName);
    layOut();

    // Any error from loading the log or placing the window is shown in an error box, and
    // construction goes on.
    guarded([this] { FormCreate(); });

    // The first tab stop takes the focus, its text selected, when the window
    // is first activated.
    m_lastFocus = m_edit1;
    ::SendMessageW(m_edit1, EM_SETSEL, 0, -1);
}

TTankrelF::~TTankrelF() {
    if (m_hwnd && ::IsWindow(m_hwnd)) {
        ::SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        ::DestroyWindow(m_hwnd);
    }
    // Both the scaled fonts and the 96-DPI design fonts are deleted. Each handle is copied into an
    // HGDIOBJ because deleteObject takes that type by reference, so the member itself is nulled
    // separately.
    for (HFONT* font : {&m_titleFont, &m_counterFont, &m_normalFont, &m_designTitleFont,
                        &m_designCounterFont, &m_designNormalFont}) {
        HGDIOBJ object = *font;
        deleteObject(object);
        *font = nullptr;
    }
    // Same pattern for the four brushes.
    for (HBRUSH* brush : {&m_workspaceBrush, &m_grayBrush, &m_whiteBrush, &m_aquaBrush}) {
        HGDIOBJ object = *brush;
        deleteObject(object);
        *brush = nullptr;
    }
}

// Menu commands reach onCommand with a null control handle; onCommand dispatches them by id alone.
void TTankrelF::createMenu() {
    m_menu = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenuW(file, MF_STRING, kExit1Id, L"&Exit");
    ::AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    // Commands on the menu bar itself, without a drop-down.
    ::AppendMenuW(m_menu, MF_STRING, kHelp1Id, L"&Help");
    ::AppendMenuW(m_menu, MF_STRING, kMorvaneHomePage1Id, L"&Morvane Home Page");
}

// The designed rectangle is recorded at 96 DPI. The window is created at those unscaled pixels,
// and layOut later moves and sizes it by scaling the record.
HWND TTankrelF::addControl(const char* name, Kind kind, bool inPanel, int left, int top, int width,
                           int height, const wchar_t* text, FontKind font, int id) {
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (kind) {
        case Kind::Label:
            // Drawn by the window (drawLabel) at the designed advances.
            style |= SS_OWNERDRAW | SS_NOPREFIX;
            break;
        case Kind::InputEdit:
            windowClass = L"EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case Kind::ResultEdit:
            // Read-only, reached by the mouse only; its text can still be
            // selected and copied.
            windowClass = L"EDIT";
            style |= ES_LEFT | ES_AUTOHSCROLL | ES_READONLY;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case Kind::Button:
            windowClass = L"BUTTON";
            style |= BS_PUSHBUTTON;
            break;
        case Kind::Panel:
            windowClass = kPanelClass;
            style |= WS_CLIPCHILDREN;
            exStyle = WS_EX_CONTROLPARENT;
            break;
    }
    // Panel children need m_panel to exist already, so createResults adds the panel before its
    // labels and edits.
    HWND parent = inPanel ? m_panel : m_hwnd;
    HWND hwnd = ::CreateWindowExW(exStyle, windowClass, text, style, left, top, width, height,
                                  parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                  moduleInstance(), nullptr);
    // A limit of 0 lifts the edit control's default text limit.
    if (kind == Kind::InputEdit || kind == Kind::ResultEdit)
        ::SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);  // no length limit
    m_controls.push_back(
        {name, kind, hwnd, RECT{left, top, left + width, top + height}, font, inPanel});
    return hwnd;
}

void TTankrelF::createInputs() {
    // The inputs take ids 100 to 107 in creation order. Tab order among the WS_TABSTOP controls
    // follows this creation order.
    int id = kFirstControlId;
    addControl("Label1", Kind::Label, false, 57, 5, 228, 34, L"Tankrel", FontKind::Title, id++);
    // UpdateDisplay writes the entry counter into Label9, and colorsFor draws it in red.
    m_label9 =
        addControl("Label9", Kind::Label, false, 145, 43, 36, 24, L"#14", FontKind::Counter, id++);
    addControl("Label2", Kind::Label, false, 24, 83, 173, 19, L"Fuel..................(Gallons)",
               FontKind::Normal, id++);
    addControl("Label4", Kind::Label, false, 24, 115, 173, 19, L"Purchase........( Dollars)",
               FontKind::Normal, id++);
    addControl("Label12", Kind::Label, false, 24, 146, 171, 19, L"Odometer........(  Miles  )",
               FontKind::Normal, id++);
    // Created in tab order: Edit1, Edit2, Edit9, then Button3 (createButtons).
    m_edit1 = addControl("Edit1", Kind::InputEdit, false, 199, 78, 113, 27, L"18.72",
                         FontKind::Normal, id++);
    m_edit2 = addControl("Edit2", Kind::InputEdit, false, 199, 110, 113, 27, L"72.63",
                         FontKind::Normal, id++);
    m_edit9 = addControl("Edit9", Kind::InputEdit, false, 199, 141, 113, 27, L"35123",
                         FontKind::Normal, id++);
}

void TTankrelF::createResults() {
    // The panel is id 120 and its children start at 121, apart from the inputs' 100 to 107.
    m_panel = addControl("Panel1", Kind::Panel, false, 13, 182, 316, 278, nullptr, FontKind::None,
                         kFirstControlId + 20);
    // The nine labels take 121 to 129 and the nine edits 130 to 138.
    int id = kFirstControlId + 21;
    const struct {
        const char* name;
        int left, top, width;
        const wchar_t* caption;
    } labels[] = {
        {"Label6", 15, 11, 168, L"Current...........(   MPG  )"},
        {"Label10", 15, 40, 168, L"Average..........(   MPG  )"},
        {"Label7", 15, 69, 168, L"Last Fill...........(  Days  )"},
        {"Label3", 14, 99, 170, L"Total Fuel.......(Gallons)"},
        {"Label8", 14, 127, 169, L"Total Cost ......(Dollars)"},
        {"Label5", 14, 157, 169, L"Total Distance( Miles  )"},
        {"Label11", 15, 187, 170, L"Average.........($/Gallon)"},
        {"Label13", 15, 217, 167, L"Average.........(  $/Day  )"},
        {"Label14", 15, 247, 168, L"Estimated......( $/Year  )"},
    };
    // The designed height of 19 matters only until layOut, where sizeLabel gives each label its
    // text's size.
    for (const auto& l : labels)
        addControl(l.name, Kind::Label, true, l.left, l.top, l.width, 19, l.caption,
                   FontKind::Normal, id++);
    const struct {
        const char* name;
        int top;
        const wchar_t* text;
    } edits[] = {{"Edit3", 5, L"23.5"},    {"Edit10", 34, L"22.9"},   {"Edit4", 64, L"6"},
                 {"Edit6", 93, L"255.6"},  {"Edit8", 122, L"958.50"}, {"Edit7", 151, L"5953"},
                 {"Edit11", 182, L"3.75"}, {"Edit12", 211, L"11.41"}, {"Edit13", 241, L"4165"}};
    // All result edits share one column at left 187, each 113×27.
    for (const auto& e : edits)
        addControl(e.name, Kind::ResultEdit, true, 187, e.top, 113, 27, e.text, FontKind::Normal,
                   id++);
}

void TTankrelF::createButtons() {
    // Reset and Undo are reached by the mouse only; Setup/Enter is a tab stop.
    const int id = kFirstControlId + 40;
    // The caption starts as Setup. UpdateDisplay changes it to Enter once entries exist.
    m_button3 = addControl("Button3", Kind::Button, false, 225, 472, 74, 25, L"Setup",
                           FontKind::Normal, id);
    ::SetWindowLongPtrW(m_button3, GWL_STYLE,
                        ::GetWindowLongPtrW(m_button3, GWL_STYLE) | WS_TABSTOP);
    addControl("Button1", Kind::Button, false, 44, 473, 74, 25, L"Reset", FontKind::Normal, id + 1);
    addControl("Button2", Kind::Button, false, 134, 473, 74, 25, L"Undo", FontKind::Normal, id + 2);
}

// Runs at construction and on DPI changes. The scaled fonts are remade each time; the design fonts
// at 96 DPI are made once and used only to measure captions.
void TTankrelF::createFonts() {
    for (HFONT* font : {&m_titleFont, &m_counterFont, &m_normalFont}) {
        HGDIOBJ object = *font;
        deleteObject(object);
    }
    m_titleFont = arialBold(scaled(29), true);
    m_counterFont = arialBold(scaled(21), false);
    m_normalFont = arialBold(scaled(16), false);
    // m_designNormalFont stands for all three design fonts, since they are created together.
    if (!m_designNormalFont) {
        m_designTitleFont = arialBold(29, true);
        m_designCounterFont = arialBold(21, false);
        m_designNormalFont = arialBold(16, false);
    }
}

// MulDiv rounds to nearest: at 144 DPI, 27 becomes 41, since 40.5 rounds up.
int TTankrelF::scaled(int pixels) const { return ::MulDiv(pixels, static_cast<int>(m_dpi), 96); }

// The TRUE counts the menu bar. The resulting left and top are negative frame offsets; callers use
// only the width and height.
RECT TTankrelF::frameFor(SIZE client) const {
    RECT frame{0, 0, scaled(client.cx), scaled(client.cy)};
    ::AdjustWindowRectExForDpi(&frame, kWindowStyle, TRUE, kWindowExStyle, m_dpi);
    return frame;
}

HFONT TTankrelF::fontFor(FontKind kind) const {
    switch (kind) {
        case FontKind::Title:
            return m_titleFont;
        case FontKind::Counter:
            return m_counterFont;
        case FontKind::Normal:
            return m_normalFont;
        case FontKind::None:
            break;
    }
    return nullptr;
}

// Measures the caption with the 96-DPI design font, then scales each end. ends[i] is where
// character i ends. For example, {10, 20, 31} at 144 DPI becomes {15, 30, 47}. This keeps the
// designed proportions at every DPI.
std::vector<int> TTankrelF::captionEnds(const Control& c, const std::wstring& text) const {
    HFONT design = c.font == FontKind::Title     ? m_designTitleFont
                   : c.font == FontKind::Counter ? m_designCounterFont
                                                 : m_designNormalFont;
    std::vector<int> ends(text.size(), 0);
    // Empty text gives an empty vector without creating a DC.
    if (text.empty()) return ends;
    // A memory DC compatible with the screen is enough for measuring; the old font is selected
    // back before the DC is deleted.
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, design);
    SIZE extent{};
    ::GetTextExtentExPointW(dc, text.c_str(), static_cast<int>(text.size()), 0, nullptr,
                            ends.data(), &extent);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    for (int& end : ends) end = scaled(end);
    return ends;
}

// The width is the last scaled end, or 0 for empty text. The height is the scaled font's tmHeight.
void TTankrelF::sizeLabel(const Control& c) {
    const std::wstring text = toWide(textOf(c.hwnd));
    const std::vector<int> ends = captionEnds(c, text);
    TEXTMETRICW metrics{};
    HDC dc = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old = ::SelectObject(dc, fontFor(c.font));
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // Left and top stay; the size follows the text.
    ::SetWindowPos(c.hwnd, nullptr, scaled(c.designed.left), scaled(c.designed.top),
                   ends.empty() ? 0 : ends.back(), metrics.tmHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TTankrelF::drawLabel(const DRAWITEMSTRUCT& item) {
    for (const Control& c : m_controls) {
        if (c.hwnd != item.hwndItem) continue;
        // colorsFor also sets the text and background colours on item.hDC, which ExtTextOutW then
        // uses.
        const auto brush = reinterpret_cast<HBRUSH>(colorsFor(c.hwnd, item.hDC));
        ::FillRect(item.hDC, &item.rcItem, brush);
        const std::wstring text = toWide(textOf(c.hwnd));
        const std::vector<int> ends = captionEnds(c, text);
        // Converts ends to per-character advances: ends {15, 30, 47} give advances {15, 15, 17}.
        std::vector<INT> advances(ends.size());
        for (std::size_t i = 0; i < ends.size(); ++i)
            advances[i] = ends[i] - (i == 0 ? 0 : ends[i - 1]);
        const HGDIOBJ old = ::SelectObject(item.hDC, fontFor(c.font));
        ::SetBkMode(item.hDC, TRANSPARENT);
        ::ExtTextOutW(item.hDC, 0, 0, ETO_CLIPPED, &item.rcItem, text.c_str(),
                      static_cast<UINT>(text.size()), advances.data());
        ::SelectObject(item.hDC, old);
        return;
    }
}

// Sets each font with redraw off. It then places labels through sizeLabel and other controls from
// their scaled designed edges. One invalidation at the end repaints everything.
void TTankrelF::layOut() {
    for (const Control& c : m_controls) {
        HFONT font = c.font == FontKind::Title     ? m_titleFont
                     : c.font == FontKind::Counter ? m_counterFont
                     : c.font == FontKind::Normal  ? m_normalFont
                                                   : nullptr;
        if (font) ::SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (c.kind == Kind::Label) {
            sizeLabel(c);
        } else {
            const int left = scaled(c.designed.left);
            const int top = scaled(c.designed.top);
            ::SetWindowPos(c.hwnd, nullptr, left, top, scaled(c.designed.right) - left,
                           scaled(c.designed.bottom) - top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // The client size is fixed at kClientMinSize here. The user can then resize within the
    // WM_GETMINMAXINFO limits.
    const RECT frame = frameFor(kClientMinSize);
    ::SetWindowPos(m_hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    ::InvalidateRect(m_hwnd, nullptr, TRUE);
}

// A linear search by strcmp over the recorded names; it returns nullptr when no control has that
// name.
HWND TTankrelF::control(const char* name) const {
    for (const Control& c : m_controls)
        if (std::strcmp(c.name, name) == 0) return c.hwnd;
    return nullptr;
}

// The buffer leaves room for the terminating null. The result is cut to the count actually copied,
// and a failure (0 or less) gives an empty string.
std::string TTankrelF::textOf(HWND control) {
    const int length = ::GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    const int got = ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(got, 0)));
    return toUtf8(text);
}

void TTankrelF::show(int showCommand) {
    switch (showCommand) {
        case SW_SHOWMINNOACTIVE:
            // Minimised, and shown (FormShow) only when the user first restores it.
            m_formShowPending = true;
            ::ShowWindow(m_hwnd, SW_SHOWMINNOACTIVE);
            return;
        case SW_SHOWMAXIMIZED:
            ::ShowWindow(m_hwnd, SW_SHOWMAXIMIZED);
            break;
        default:
            ::ShowWindow(m_hwnd, SW_SHOWNORMAL);
            break;
    }
    ::UpdateWindow(m_hwnd);
    guarded([this] { FormShow(); });
}

// IsDialogMessageW handles Tab among tab stops and turns Enter into WM_COMMAND with IDOK. A true
// result means the message is consumed and must not be dispatched.
bool TTankrelF::preTranslateMessage(MSG& message) {
    if (!m_hwnd || !::IsWindow(m_hwnd)) return false;
    return ::IsDialogMessageW(m_hwnd, &message) != FALSE;
}

// Runs the handler and reports whether it finished. On an exception, what() or "Unknown error"
// goes through errorBoxText into the error box. Being noexcept, it swallows a failure of the box
// itself.
bool TTankrelF::guarded(const std::function<void()>& handler) noexcept {
    std::string message;
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        message = error.what();
    } catch (...) {
        message = "Unknown error";
    }
    try {
        m_services.boxes.errorBox(m_services.applicationTitle, errorBoxText(message));
    } catch (...) {
        // Nothing more can be reported; the message loop must go on.
    }
    return false;
}

void TTankrelF::FormCreate() {
    readcfg();
    // Screen position of the outer frame, top edge first, applied as read
    // unless it would leave the title bar out of reach on every monitor.
    RECT frame{};
    ::GetWindowRect(m_hwnd, &frame);
    // Computes the place from the saved left and top, the frame width and the work areas. The
    // designed place is the fallback.
    const WindowPoint place =
        windowPosition({m_state.SavedLeft, m_state.SavedTop}, frame.right - frame.left,
                       availableScreenAreas(), {kDesignedLeft, kDesignedTop});
    ::SetWindowPos(m_hwnd, nullptr, frame.left, place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_hwnd, nullptr, place.left, place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Runs after readcfg, so the fields show the loaded state.
    UpdateDisplay();
}

// Called when the window is shown, or on the first restore when it starts minimised; it reloads
// the log.
void TTankrelF::FormShow() { readcfg(); }

void TTankrelF::FormClose() { writecfg(); }

// DestroyWindow runs only when the save succeeded.
void TTankrelF::onClose() {
    // A failed write keeps the window open; a later close tries again.
    if (guarded([this] { FormClose(); })) ::DestroyWindow(m_hwnd);
}

// Goes through WM_CLOSE, so Exit saves exactly like the close box.
void TTankrelF::Exit1Click() { ::SendMessageW(m_hwnd, WM_CLOSE, 0, 0); }

// Without a help window (m_help null), Help does nothing.
void TTankrelF::Help1Click() {
    guarded([this] {
        if (m_help) m_help->showAndRaise();
    });
}

void TTankrelF::MorvaneHomePage1Click() {
    guarded([this] { m_services.urlOpener.open(TANKREL_HOME_PAGE); });
}

// The button handlers pass the log state and this window to the free functions, guarded like every
// other handler.
void TTankrelF::Button1Click() {
    guarded([this] { ::tankrel::resetLog(m_state, *this); });
}

void TTankrelF::Button2Click() {
    guarded([this] { ::tankrel::undoLastEntry(m_state, *this); });
}

void TTankrelF::Button3Click() {
    guarded([this] { ::tankrel::setupOrEnter(m_state, *this); });
}

// Values outside the three known fields fall back to Edit1.
HWND TTankrelF::inputEdit(InputField field) const {
    switch (field) {
        case InputField::Fuel:
            return m_edit1;
        case InputField::Cost:
            return m_edit2;
        case InputField::Odometer:
            return m_edit9;
    }
    return m_edit1;
}

std::string TTankrelF::fieldText(InputField field) { return textOf(inputEdit(field)); }

void TTankrelF::setFieldText(InputField field, const std::string& text) {
    ::SetWindowTextW(inputEdit(field), toWide(text).c_str());
}

void TTankrelF::selectFieldText(InputField field) {
    ::SendMessageW(inputEdit(field), EM_SETSEL, 0, -1);
}

void TTankrelF::warn(const std::string& message) { m_services.boxes.warning(message); }

bool TTankrelF::askYesNo(const std::string& message) { return m_services.boxes.yesNo(message); }

bool TTankrelF::askYesCancel(const std::string& message) {
    return m_services.boxes.yesCancel(message);
}

void TTankrelF::beep() { m_services.beeper.beep(); }

void TTankrelF::setButton3Caption(const std::string& caption) {
    ::SetWindowTextW(m_button3, toWide(caption).c_str());
}

// Refreshes the entry counter, Button3's caption and every result field from m_state.
void TTankrelF::UpdateDisplay() {
    ::SetWindowTextW(m_label9, toWide(entryCounterText(m_state)).c_str());
    // Label9 is resized because its width follows its text.
    for (const Control& c : m_controls)
        if (c.hwnd == m_label9) sizeLabel(c);
    // The caption is only ever set to Enter here, never back to Setup.
    if (m_state.EntryCount > 0) ::SetWindowTextW(m_button3, L"Enter");
    // Read at every refresh, so a changed regional setting shows at the next one.
    forEachDisplayText(m_state, m_services.decimalSymbol.decimalSymbol(),
                       [this](std::size_t row, const std::string& text) {
                           ::SetWindowTextW(m_displayEdits[row], toWide(text).c_str());
                       });
}

// The log is read with today's date from the clock service.
void TTankrelF::readcfg() { m_services.logFile.read(m_state, today()); }

// Saves the state together with the outer frame's screen position.
void TTankrelF::writecfg() {
    // The outer frame's screen position; while minimised, the place the
    // window is restored to (a minimised window stands far off screen).
    RECT frame{};
    ::GetWindowRect(m_hwnd, &frame);
    if (::IsIconic(m_hwnd)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (::GetWindowPlacement(m_hwnd, &placement)) {
            // The normal position is in work-area coordinates.
            MONITORINFO info{};
            info.cbSize = sizeof info;
            ::GetMonitorInfoW(
                ::MonitorFromRect(&placement.rcNormalPosition, MONITOR_DEFAULTTONEAREST), &info);
            // rcNormalPosition is in work-area coordinates. Adding the work area's offset from the
            // monitor converts it to screen coordinates: with a 40-pixel task bar on the left, x
            // grows by 40.
            frame = placement.rcNormalPosition;
            ::OffsetRect(&frame, info.rcWork.left - info.rcMonitor.left,
                         info.rcWork.top - info.rcMonitor.top);
        }
    }
    // The arguments are top first, then left.
    m_services.logFile.write(m_state, frame.top, frame.left);
}

double TTankrelF::today() { return m_services.clock.today(); }

// Sets the colours on the DC and returns the brush for each kind. Panel labels are navy on gray;
// main labels use the workspace colour, with Label9 in red. Unknown handles get the workspace
// brush.
LRESULT TTankrelF::colorsFor(HWND control, HDC dc) {
    for (const Control& c : m_controls) {
        if (c.hwnd != control) continue;
        switch (c.kind) {
            case Kind::Label:
                if (c.inPanel) {
                    ::SetTextColor(dc, kNavy);
                    ::SetBkColor(dc, kGray);
                    return reinterpret_cast<LRESULT>(m_grayBrush);
                }
                ::SetTextColor(dc, c.hwnd == m_label9 ? kRed : kWindowText);
                ::SetBkColor(dc, kAppWorkSpace);
                return reinterpret_cast<LRESULT>(m_workspaceBrush);
            case Kind::InputEdit:
                ::SetTextColor(dc, kWindowText);
                ::SetBkColor(dc, kWhite);
                return reinterpret_cast<LRESULT>(m_whiteBrush);
            case Kind::ResultEdit:
                ::SetTextColor(dc, kBlue);
                ::SetBkColor(dc, kAqua);
                return reinterpret_cast<LRESULT>(m_aquaBrush);
            case Kind::Button:
            case Kind::Panel:
                return reinterpret_cast<LRESULT>(m_workspaceBrush);
        }
    }
    return reinterpret_cast<LRESULT>(m_workspaceBrush);
}

void TTankrelF::onCommand(int id, int code, HWND from) {
    // A null handle means a menu command. From a control, only BN_CLICKED passes, so edit
    // notifications such as EN_CHANGE are dropped.
    if (from && code != BN_CLICKED) return;
    switch (id) {
        case kExit1Id:
            Exit1Click();
            return;
        case kHelp1Id:
            Help1Click();
            return;
        case kMorvaneHomePage1Id:
            MorvaneHomePage1Click();
            return;
        case IDOK: {
            // Enter, passed on by the dialog manager: it presses the focused
            // button, and nothing in an edit box.
            HWND focus = ::GetFocus();
            // Re-enters with the button's own id and handle, so the click takes the button
            // dispatch below. An edit or no focus does nothing.
            for (const char* name : {"Button1", "Button2", "Button3"})
                if (focus && focus == control(name))
                    onCommand(::GetDlgCtrlID(focus), BN_CLICKED, focus);
            return;
        }
        default:
            break;
    }
    // Buttons are told apart by handle, not id.
    if (from == m_button3)
        Button3Click();
    else if (from && from == control("Button1"))
        Button1Click();
    else if (from && from == control("Button2"))
        Button2Click();
}

LRESULT TTankrelF::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client{};
            ::GetClientRect(m_hwnd, &client);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, m_workspaceBrush);
            return 1;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            return colorsFor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_DRAWITEM:
            drawLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        // Saves the focused child on deactivation and restores it on activation, so returning to
        // the window puts the focus back where it was.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(m_hwnd, focus)) m_lastFocus = focus;
            } else if (m_lastFocus && ::IsWindow(m_lastFocus)) {
                ::SetFocus(m_lastFocus);
            }
            return 0;
        // The minimum comes from kClientMinSize and the maximum from kClientMaxSize, both as frame
        // sizes at the current DPI; a maximised window takes the maximum.
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            const RECT smallest = frameFor(kClientMinSize);
            const RECT largest = frameFor(kClientMaxSize);
            limits->ptMinTrackSize = {smallest.right - smallest.left,
                                      smallest.bottom - smallest.top};
            limits->ptMaxTrackSize = {largest.right - largest.left, largest.bottom - largest.top};
            limits->ptMaxSize = limits->ptMaxTrackSize;
            return 0;
        }
        // Fonts come first, because layOut applies them. The window is then moved to the suggested
        // top-left with the frame size for kClientMinSize at the new DPI.
        case WM_DPICHANGED: {
            m_dpi = HIWORD(wParam);
            createFonts();
            layOut();
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            const RECT frame = frameFor(kClientMinSize);
            ::SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top,
                           frame.right - frame.left, frame.bottom - frame.top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        // An lParam of "intl" marks a regional settings change. The callback is optional and runs
        // guarded.
        case WM_SETTINGCHANGE:
            if (lParam && std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"intl") == 0 &&
                m_services.regionalSettingsChanged)
                guarded(m_services.regionalSettingsChanged);
            return 0;
        case WM_SIZE:
            // The deferred FormShow of a minimised start runs on the first size change that is not
            // a minimise, and only once.
            if (m_formShowPending && wParam != SIZE_MINIMIZED) {
                m_formShowPending = false;
                guarded([this] { FormShow(); });
            }
            return 0;
        case WM_CLOSE:
            onClose();
            return 0;
        case WM_DESTROY:
            // Only a window created with quitOnClose ends the message loop when destroyed.
            if (m_quitOnClose) ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProcW(m_hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK TTankrelF::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* self = static_cast<TTankrelF*>(create->lpCreateParams);
        self->m_hwnd = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    // If handle threw past guarded, the message would still get a 0 result below.
    auto* self = reinterpret_cast<TTankrelF*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Before the controls exist (creation) and after the object is gone, the
    // system's defaults answer.
    if (!self || (message != WM_GETMINMAXINFO && self->m_controls.empty()))
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    try {
        return self->handle(message, wParam, lParam);
    } catch (...) {
        // The handlers guard themselves; nothing may cross into the system.
        return 0;
    }
}

LRESULT CALLBACK TTankrelF::panelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client{};
            ::GetClientRect(hwnd, &client);
            // A fresh gray brush is made for each erase and deleted right after.
            HBRUSH gray = ::CreateSolidBrush(kGray);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, gray);
            ::DeleteObject(gray);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            // Draws only the bevel; the erase above already filled the panel.
            HDC dc = ::BeginPaint(hwnd, &paint);
            RECT client{};
            ::GetClientRect(hwnd, &client);
            // The panel's raised one-pixel bevel.
            ::DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
            ::EndPaint(hwnd, &paint);
            return 0;
        }
        // The panel's labels and edits send these messages to the panel, their parent. Forwarding
        // them lets colorsFor, drawLabel and onCommand handle them as for the main window's own
        // controls.
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_DRAWITEM:
        case WM_COMMAND:
            // The main window colours and draws the panel's labels and fields.
            return ::SendMessageW(::GetParent(hwnd), message, wParam, lParam);
        default:
            return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace tankrel
