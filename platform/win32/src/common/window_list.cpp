// Window classes and the window table: registration, creation with WM_CREATE, destruction with
// WM_DESTROY, and the one path by which a window procedure is called. The native window under
// each entry is the backend's.
#include "window_list.h"

#include "backend.h"
#include "cursor.h"
#include "message_params.h"
#include "window_metrics.h"

#include <strings.h>

#include <algorithm>

namespace zd::win32 {
namespace {

constexpr ATOM kFirstAtom = 0xC000;
constexpr uintptr_t kFirstHandle = 0x10000;
constexpr int kDefaultClientWidth = 640, kDefaultClientHeight = 480;

struct WindowTables {
    std::vector<WindowClass> classes;
    ATOM nextAtom = kFirstAtom;
    std::vector<std::unique_ptr<Window>> windows;  // by handle, i.e. by creation
    uintptr_t nextHandle = kFirstHandle;           // not reset between tests: a stale handle stays dead
};

WindowTables &tables() {
    static WindowTables t;
    return t;
}

// A class by name (without case) or by the atom RegisterClassA gave out.
WindowClass *findClass(LPCSTR name) {
    if (!name) return nullptr;
    for (WindowClass &c : tables().classes) {
        if (IS_INTRESOURCE(name) ? c.atom == ATOM(reinterpret_cast<ULONG_PTR>(name))
                                 : strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    }
    return nullptr;
}

// The native window's placement: the arguments are the outer rectangle; CW_USEDEFAULT in either
// size gives a 640 x 480 client area.
NativeWindowSpec nativeSpec(const WindowClass &cls, LPCSTR title, DWORD style, int x, int y, int width, int height,
                            HINSTANCE instance) {
    NativeWindowSpec request;
    request.title = title ? title : "";
    request.style = style;
    request.x = x;
    request.y = y;
    if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
        RECT outer{0, 0, kDefaultClientWidth, kDefaultClientHeight};
        AdjustWindowRect(&outer, style, FALSE);
        width = outer.right - outer.left;
        height = outer.bottom - outer.top;
    }
    request.outerWidth = width;
    request.outerHeight = height;
    clientSizeFromOuter(style, width, height, request.clientWidth, request.clientHeight);
    request.icon = cls.icon;
    request.instance = instance;
    return request;
}

// What the desktop tells a window about the placement it was created with, before
// CreateWindowExA returns: WM_WINDOWPOSCHANGED with the outer rectangle the window really got
// (the native window may be smaller than asked), and the first WM_SIZE and WM_MOVE with its
// real client size and origin, unless the default handling of that WM_WINDOWPOSCHANGED (or a
// ShowWindow during WM_CREATE) has sent them already. A window procedure that handles
// WM_WINDOWPOSCHANGED itself still gets exactly one WM_SIZE.
void reportCreatedPlacement(Window &w) {
    const HWND hwnd = w.hwnd;
    RECT r = backend().outerRect(w);
    WINDOWPOS pos{hwnd,
                  nullptr,
                  int(r.left),
                  int(r.top),
                  int(r.right - r.left),
                  int(r.bottom - r.top),
                  SWP_NOZORDER | SWP_NOACTIVATE};
    callWindowProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    Window *still = findWindow(hwnd);
    if (still && !still->sizeReported) sendSizeAndMove(*still, true, true);
}

}  // namespace

const std::vector<WindowClass> &windowClasses() { return tables().classes; }
const std::vector<std::unique_ptr<Window>> &windowList() { return tables().windows; }

Window *findWindow(HWND hwnd) {
    for (const auto &w : tables().windows)
        if (w->hwnd == hwnd) return w.get();
    return nullptr;
}

Window *newestWindow() {
    auto &windows = tables().windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->destroying) return it->get();
    return nullptr;
}

SIZE clientSizeOf(const Window &w) { return w.minimized ? SIZE{0, 0} : backend().clientSize(w); }

LRESULT callWindowProc(Window &w, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = w.hwnd;
    WNDPROC proc = w.proc;  // the procedure may destroy the window
    backend().delivering(hwnd, message);
    return proc(hwnd, message, wParam, lParam);
}

bool sendSizeAndMove(Window &w, bool size, bool move) {
    const HWND hwnd = w.hwnd;
    if (size) {
        w.sizeReported = true;
        SIZE s = clientSizeOf(w);
        WPARAM kind = w.minimized ? SIZE_MINIMIZED : backend().isMaximized(w) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        callWindowProc(w, WM_SIZE, kind, MAKELPARAM(s.cx, s.cy));
    }
    Window *still = findWindow(hwnd);  // WM_SIZE may have destroyed it
    if (still && move) {
        POINT o = backend().clientOrigin(*still);
        callWindowProc(*still, WM_MOVE, 0, pointParam(o.x, o.y));
    }
    return findWindow(hwnd) != nullptr;
}

void resetWindowsForTests() {
    WindowTables &t = tables();
    t.classes.clear();
    t.nextAtom = kFirstAtom;
    t.windows.clear();
}

}  // namespace zd::win32

using namespace zd::win32;

ATOM WINAPI RegisterClassA(const WNDCLASSA *wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowTables &t = tables();
    t.classes.push_back(WindowClass{wc->lpszClassName, t.nextAtom++, wc->lpfnWndProc, wc->style, wc->hIcon, wc->hCursor,
                                    wc->hInstance});
    return t.classes.back().atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    auto &classes = tables().classes;
    WindowClass *c = findClass(lpClassName);
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return FALSE;
    }
    classes.erase(classes.begin() + (c - classes.data()));
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    const WindowClass *cls = findClass(lpClassName);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowTables &t = tables();
    auto window = std::make_unique<Window>();
    window->hwnd = reinterpret_cast<HWND>(t.nextHandle);
    window->proc = cls->proc;
    window->className = cls->name;
    window->title = lpWindowName ? lpWindowName : "";
    window->style = dwStyle & ~WS_VISIBLE;
    window->exStyle = dwExStyle;
    window->instance = hInstance;
    if (!backend().createWindow(*window, nativeSpec(*cls, lpWindowName, dwStyle, X, Y, nWidth, nHeight, hInstance)))
        return nullptr;
    ++t.nextHandle;
    HWND hwnd = window->hwnd;
    Window &w = *window;
    t.windows.push_back(std::move(window));

    CREATESTRUCTA cs{lpParam, hInstance, hMenu,         hWndParent,   nHeight,     nWidth,
                     Y,       X,         LONG(dwStyle), lpWindowName, lpClassName, dwExStyle};
    if (callWindowProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (findWindow(hwnd) && (dwStyle & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    if (Window *still = findWindow(hwnd)) reportCreatedPlacement(*still);
    return findWindow(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window *w = findWindow(hWnd);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->destroying = true;
    forgetCaptureOf(hWnd);
    callWindowProc(*w, WM_DESTROY, 0, 0);
    auto &windows = tables().windows;
    auto it = std::find_if(windows.begin(), windows.end(), [&](const auto &p) { return p->hwnd == hWnd; });
    if (it == windows.end()) return TRUE;  // the table was reset from inside WM_DESTROY
    backend().destroyWindow(**it);
    windows.erase(it);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return findWindow(hWnd) ? TRUE : FALSE; }
