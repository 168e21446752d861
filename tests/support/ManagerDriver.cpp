/*
 * Drives a running program with window messages and struck keys, and finds its windows by process
 * id and window class. The constructor starts the program and waits for its main window; later
 * steps often post a message and then poll with WaitUntil, because posting returns before the
 * program has handled anything. List and status text is read back from the controls, while a
 * menu's check mark is judged from screen pixels grabbed by the helpers at the end. The destructor
 * ends the program first, then the docks of its folder.
 */
#include "support/ManagerDriver.h"

#include "dock/DockClosing.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "common/TopDownBitmap.h"
#include "common/WindowText.h"
#include "ui/TessarineProfileManager.h"

namespace {
// The longest time in milliseconds that ClickAndWait gives a button's handler before it returns
// anyway.
constexpr UINT kSettleMs = 15000;

// Whether the screen shows ink (dark pixels, more than a speck) in rect.
bool InkIn(const RECT& rect) {
    // A pixel is dark when its three channels add up to less than 300: RGB(99, 99, 99) counts with
    // 297, RGB(100, 100, 100) does not. At least five such pixels make ink. A failed grab gives no
    // pixels and so no ink.
    const auto pixels = ScreenPixels(rect);
    return std::count_if(pixels.begin(), pixels.end(), [](COLORREF pixel) {
               return GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 100;
           }) > 4;
}
}  // namespace

std::vector<DWORD> DocksRunningIn(const std::wstring& folder) {
    return ProcessesRunningFrom(RunningProcessImages(), folder + L"Tessarine.exe");
}

void EndDocksIn(const std::wstring& folder) {
    for (DWORD id : DocksRunningIn(folder)) {
        // SYNCHRONIZE is asked for because the wait below needs it. A dock that ended after it was
        // listed can no longer be opened and is passed over.
        UniqueHandle dock(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        if (!dock) continue;
        ::TerminateProcess(dock.get(), 0);
        ::WaitForSingleObject(dock.get(), 5000);
    }
}

ManagerDriver::ManagerDriver(const TempDockFolder& folder)
    : folder_(folder.Path()), process_(folder.Path() + L"TessarineProfileManager.exe", L"", folder.Path()) {
    // When this throws, the destructor of ManagerDriver does not run, but process_ is already
    // built, and its own destructor ends the program.
    main_ = WaitForVisible(L"TformManager");
    if (!main_) throw std::runtime_error("the main window did not show");
}

ManagerDriver::~ManagerDriver() {
    // The program goes first, so that it cannot start another dock after the docks have been
    // listed.
    process_.Kill();
    EndDocksIn(folder_);
}

HWND ManagerDriver::FindWindowOfClass(const wchar_t* windowClass) const {
    for (HWND window : TopLevelWindowsOf(const_cast<ChildProcess&>(process_).Id(), false))
        if (WindowClass(window) == windowClass) return window;
    return nullptr;
}

// When several visible windows share the class, the last one enumerated is returned, whereas
// FindWindowOfClass returns the first.
HWND ManagerDriver::WaitForVisible(const wchar_t* windowClass) {
    HWND found = nullptr;
    WaitUntil([&] {
        for (HWND window : TopLevelWindowsOf(process_.Id(), true))
            if (WindowClass(window) == windowClass) found = window;
        return found != nullptr;
    });
    return found;
}

bool ManagerDriver::WaitForHidden(HWND window) {
    return WaitUntil([&] { return !::IsWindowVisible(window); });
}

void ManagerDriver::Click(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

// The click is sent rather than posted, so the call lasts as long as the handler does. A button
// whose handler opens a modal window would hold the test here until the time limit; Click is for
// those.
void ManagerDriver::ClickAndWait(HWND button) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, kSettleMs, &result);
}

void ManagerDriver::CloseBox(HWND window) { ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// WM_CHAR is posted directly, so the target sees characters without any key down or key up around
// them.
void ManagerDriver::Type(HWND target, std::wstring_view text) {
    for (wchar_t character : text) ::PostMessageW(target, WM_CHAR, character, 1);
}

void ManagerDriver::PressKey(HWND target, UINT virtualKey) {
    // The scan code belongs in bits 16 to 23, above the repeat count of 1. The release also sets
    // bit 30 (the key was down) and bit 31 (it is going up). For Enter, scan code 0x1C, that gives
    // 0x001C0001 down and 0xC01C0001 up.
    const LPARAM scan = static_cast<LPARAM>(::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    ::PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | scan);
    ::PostMessageW(target, WM_KEYUP, virtualKey, 1 | scan | (1LL << 30) | (1LL << 31));
}

void ManagerDriver::LeftClick(HWND control, POINT at) {
    ::PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

void ManagerDriver::RightClick(HWND control, POINT at) {
    ::PostMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    ::PostMessageW(control, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// All strokes go to SendInput in one call, so no other input comes between them. Each key struck
// down needs its own stroke up in the list, or it stays held for whatever runs next.
void ManagerDriver::StrikeKeys(std::initializer_list<Stroke> strokes) {
    std::vector<INPUT> inputs;
    for (const Stroke& stroke : strokes) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(stroke.key);
        // Wine takes a key struck without its scan code, while a modifier
        // is held, for another key (Ctrl+C reached the program as 0xAD).
        input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(stroke.key, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = stroke.up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    }
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

HWND ManagerDriver::WaitForMenu() { return WaitForVisible(L"#32768"); }

bool ManagerDriver::WaitForNoMenu() {
    return WaitUntil([&] {
        for (HWND window : TopLevelWindowsOf(process_.Id(), true))
            if (WindowClass(window) == L"#32768") return false;
        return true;
    });
}

// VkKeyScanW returns the shift state in its high byte and the virtual key in its low byte; the
// mask keeps the key, so L's' becomes 0x53.
void ManagerDriver::ChooseMenuItem(HWND menu, wchar_t accessKey) {
    // The menu's loop takes every key of the program's thread; a key down
    // is turned into the character it types there.
    ::PostMessageW(menu, WM_KEYDOWN, ::VkKeyScanW(accessKey) & 0xFF, 1);
}

std::optional<bool> ManagerDriver::LastMenuItemChecked(HWND menu) {
    // The mark stands left of the item's text, in the last line of the
    // menu, above its frame; both are drawn at once, a moment after the
    // menu shows.
    RECT rect;
    ::GetWindowRect(menu, &rect);
    // Both areas are measured from the menu's bottom left corner. With a line height of 19 and a
    // menu whose left is 100, right 250 and bottom 300, the mark is looked for in x 103 to 116 and
    // the text in x 120 to 247, both in y 279 to 297.
    const int line = ::GetSystemMetrics(SM_CYMENUSIZE);
    const RECT mark{rect.left + 3, rect.bottom - line - 2, rect.left + 16, rect.bottom - 3};
    const RECT text{rect.left + 20, mark.top, rect.right - 3, mark.bottom};
    if (!WaitUntil([&] { return InkIn(text); })) return std::nullopt;
    // Wine draws the mark and the text one after the other: on a busy
    // machine the text can be on the screen a moment before the mark. An
    // unchecked item never shows ink there, so a short wait costs nothing
    // but that moment.
    return WaitUntil([&] { return InkIn(mark); }, std::chrono::milliseconds(750));
}

// The profile must be in the list and its line scrolled into view, because the click goes to the
// place computed from its index and nothing here scrolls.
HWND ManagerDriver::OpenProfileMenu(const std::wstring& profile) {
    HWND list = MainControl(TformManager::idListBox1);
    RightClick(list, PointOnItem(list, profile));
    return WaitForMenu();
}

HWND ManagerDriver::OpenShortcutDialog(const std::wstring& profile) {
    HWND menu = OpenProfileMenu(profile);
    if (!menu) return nullptr;
    ChooseMenuItem(menu, L's');
    return WaitForVisible(L"TformDesktopShortcut");
}

bool ManagerDriver::WaitForPostedMessages() const {
    HWND list = MainControl(TformManager::idListBox1);
    const auto extent = static_cast<WPARAM>(::SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0));
    // The first mark must differ from the present extent, or it would be seen before the program
    // had handled anything; the second puts the old value back. From an extent of 0 the marks are
    // 1, then 0. Polling is needed because a sent message overtakes posted ones.
    for (WPARAM mark : {extent + 1, extent}) {
        ::PostMessageW(list, LB_SETHORIZONTALEXTENT, mark, 0);
        if (!WaitUntil([&] { return static_cast<WPARAM>(::SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0)) == mark; }))
            return false;
    }
    return true;
}

std::vector<std::wstring> ManagerDriver::ListItems(HWND list) {
    std::vector<std::wstring> items;
    // An error count of LB_ERR is -1, so the loop does not run and the result is empty.
    const LRESULT count = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) items.push_back(ListItemText(list, static_cast<int>(i)));
    return items;
}

int ManagerDriver::SelectedIndex(HWND list) {
    const LRESULT selected = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    return selected == LB_ERR ? -1 : static_cast<int>(selected);
}

// LB_SETCURSEL does not notify the parent by itself. Both messages are sent, so the parent's
// handler has finished when this returns.
void ManagerDriver::SelectItem(HWND list, int index) {
    ::SendMessageW(list, LB_SETCURSEL, index, 0);
    // A click also tells the window that the selection changed.
    ::SendMessageW(::GetParent(list), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(list), LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
}

// Compares whole items with case, and the first of several equal items wins.
int ManagerDriver::IndexOf(HWND list, const std::wstring& item) {
    const auto items = ListItems(list);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item) return static_cast<int>(i);
    return -1;
}

POINT ManagerDriver::PointOnItem(HWND list, const std::wstring& item) {
    RECT rect{};
    ::SendMessageW(list, LB_GETITEMRECT, IndexOf(list, item), reinterpret_cast<LPARAM>(&rect));
    // A few pixels in from the item's top left corner, to land inside its line rather than on its
    // edge.
    return {rect.left + 5, rect.top + 3};
}

std::vector<std::wstring> ManagerDriver::StatusLines() const {
    const std::wstring text = WindowText(MainControl(TformManager::idRichEdit1));
    std::vector<std::wstring> lines;
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each break ends a line, even an empty one: "a", CR LF, CR LF, "b" gives "a", "" and "b".
        if (text[i] == L'\r' || text[i] == L'\n') {
            // One break is CR LF, or a lone CR or LF.
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    // Text after the last break counts as a line, but a break at the very end adds no empty one. A
    // line still being written can therefore already be counted.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool ManagerDriver::WaitForStatusLinesBeyond(size_t count) const {
    return WaitUntil([&] { return StatusLines().size() > count; });
}

std::vector<std::wstring> ManagerDriver::StatusLinesSince(size_t from) const {
    const std::vector<std::wstring> lines = StatusLines();
    // Take the line count before an action, wait with WaitForStatusLinesBeyond, then pass the same
    // count here. A count at or past the end gives an empty result instead of an invalid range.
    return from < lines.size() ? std::vector<std::wstring>(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end())
                               : std::vector<std::wstring>{};
}

HWND ManagerDriver::FocusedWindow() const {
    // GetFocus would answer only for the calling thread, so the thread that owns the main window
    // is asked instead. The call fails unless cbSize is set.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const DWORD thread = ::GetWindowThreadProcessId(main_, nullptr);
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

bool ManagerDriver::WaitForFocus(HWND control) const {
    return WaitUntil([&] { return FocusedWindow() == control; });
}

std::vector<DWORD> ManagerDriver::DocksRunning() const { return DocksRunningIn(folder_); }

namespace {
// The screen inside rect as top-down 32-bit BGRX rows.
std::vector<DWORD> GrabScreen(const RECT& rect, int& width, int& height) {
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    WindowDC screen(nullptr);
    MemoryDC memory(screen.get());
    void* bits = nullptr;
    const UniqueBitmap bitmap = TopDownBitmap(width, height, bits);
    // An empty result is how callers learn of the failure; SaveScreenBmp tests for it before it
    // uses the sizes.
    if (!bitmap) return {};
    {
        SelectObjectGuard select(memory.get(), bitmap.get());
        ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY);
        ::GdiFlush();
        // GDI may batch the BitBlt, so the bits are read only after GdiFlush. They belong to the
        // bitmap and must be copied before it is destroyed.
        std::memcpy(pixels.data(), bits, pixels.size() * 4);
    }
    return pixels;
}
}  // namespace

std::vector<COLORREF> ScreenPixels(const RECT& rect) {
    int width = 0, height = 0;
    std::vector<DWORD> bgrx = GrabScreen(rect, width, height);
    std::vector<COLORREF> colours;
    colours.reserve(bgrx.size());
    // The grabbed value holds red in bits 16 to 23, a COLORREF holds it in the lowest byte, so red
    // and blue change places: 0x00FF8000 becomes 0x000080FF.
    for (DWORD pixel : bgrx) colours.push_back(RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF));
    return colours;
}

bool SaveScreenBmp(const RECT& rect, const std::wstring& path) {
    int width = 0, height = 0;
    std::vector<DWORD> bgrx = GrabScreen(rect, width, height);
    if (bgrx.empty()) return false;
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
    // The resize below fills the padding with zeros.
    const int stride = (width * 3 + 3) & ~3;
    std::string data;
    data.resize(static_cast<size_t>(stride) * height);
    for (int y = 0; y < height; ++y)  // bottom-up rows
        for (int x = 0; x < width; ++x) {
            // A positive biHeight means the last screen row is stored first: with a height of 3,
            // file row 0 takes grabbed row 2.
            const DWORD pixel = bgrx[static_cast<size_t>(height - 1 - y) * width + x];
            char* out = &data[static_cast<size_t>(y) * stride + x * 3];
            out[0] = static_cast<char>(pixel & 0xFF);
            out[1] = static_cast<char>((pixel >> 8) & 0xFF);
            out[2] = static_cast<char>((pixel >> 16) & 0xFF);
        }
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(data.size());
    // The letters "BM" once stored in little-endian order, the signature of a BMP file.
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += data;
    WriteFileBytes(path, bytes);
    return true;
}
