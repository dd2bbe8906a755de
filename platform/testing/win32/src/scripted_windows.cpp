// Windows and the message queue of the scripted layer: classes and windows are records, queued
// messages come out of PeekMessageA batch by batch and reach the window procedures through
// DispatchMessageA, and every placement change is applied when its message is taken.
#include "scripted_state.h"

#include "window_metrics.h"

#include <scripted_win32.h>
#include <zd_window_surface.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace scripted::detail {

State &state() {
    static State s;
    return s;
}

Window *findWindowAny(HWND hwnd) {
    auto &ws = state().windows;
    uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
    if (v < kHandleBase || (v - kHandleBase) % kHandleStep) return nullptr;
    size_t index = (v - kHandleBase) / kHandleStep;
    return index < ws.size() ? &ws[index] : nullptr;
}

Window *findWindow(HWND hwnd) {
    Window *w = findWindowAny(hwnd);
    return w && w->record.alive ? w : nullptr;
}

LRESULT sendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = findWindow(hwnd);
    if (!w) return 0;
    state().dispatched.push_back(message);
    WNDPROC proc = w->proc; // the procedure may create windows, which moves nothing in a deque
    return proc(hwnd, message, wParam, lParam);
}

POINT clientOrigin(const Window &w) {
    const State &s = state();
    if (s.clientOriginSet) return s.clientOrigin;
    RECT f = zd::win32::frameInsets(w.record.style, FALSE);
    return POINT{w.record.rect.left + f.left, w.record.rect.top + f.top};
}

void queueItem(Item item) {
    State &s = state();
    s.queue.push_back(std::move(item));
    s.idlePumps = 0;
}

void postToCurrentBatch(Item item) {
    State &s = state();
    auto at = s.queue.begin();
    while (at != s.queue.end() && !at->batchBreak) ++at;
    s.queue.insert(at, std::move(item));
}

} // namespace scripted::detail

using namespace scripted;
using namespace scripted::detail;

namespace {

const ClassRecord *findClass(LPCSTR name) {
    for (const ClassRecord &c : state().classes) {
        if (IS_INTRESOURCE(name) ? false : zd::win32::equalsNoCase(c.name.c_str(), name)) return &c;
    }
    return nullptr;
}

void applyAction(Item &item, Window &w) {
    WindowRecord &r = w.record;
    switch (item.action) {
    case Action::None: break;
    case Action::Resize:
        r.clientWidth = item.width;
        r.clientHeight = item.height;
        r.minimized = false;
        w.paintPending = true;
        break;
    case Action::Minimize:
        if (!r.minimized) {
            w.savedWidth = r.clientWidth;
            w.savedHeight = r.clientHeight;
        }
        r.minimized = true;
        break;
    case Action::Restore:
        if (r.minimized) {
            r.clientWidth = w.savedWidth;
            r.clientHeight = w.savedHeight;
        }
        r.minimized = false;
        w.paintPending = true;
        break;
    case Action::CursorAt: {
        POINT o = clientOrigin(w);
        state().cursor = POINT{o.x + item.width, o.y + item.height};
        break;
    }
    }
    // The buttons held, which the mouse move of a cursor warp reports.
    WPARAM &held = state().heldButtons;
    switch (item.msg.message) {
    case WM_LBUTTONDOWN: held |= MK_LBUTTON; break;
    case WM_LBUTTONUP: held &= ~WPARAM(MK_LBUTTON); break;
    case WM_MBUTTONDOWN: held |= MK_MBUTTON; break;
    case WM_MBUTTONUP: held &= ~WPARAM(MK_MBUTTON); break;
    case WM_RBUTTONDOWN: held |= MK_RBUTTON; break;
    case WM_RBUTTONUP: held &= ~WPARAM(MK_RBUTTON); break;
    default: break;
    }
    if (item.msg.message == WM_WINDOWPOSCHANGED) {
        State &s = state();
        WINDOWPOS &pos = s.positions[s.nextPosition++ % 64];
        pos = WINDOWPOS{w.record.hwnd, nullptr, int(r.rect.left), int(r.rect.top), int(r.rect.right - r.rect.left),
                        int(r.rect.bottom - r.rect.top), item.posFlags};
        item.msg.lParam = reinterpret_cast<LPARAM>(&pos);
    }
}

// The end of a batch: the idle hook runs, and the guard against loops that never end counts.
BOOL reportEmpty() {
    State &s = state();
    ++s.pumpCount;
    if (s.idleHook && !s.inIdleHook) {
        s.inIdleHook = true;
        auto hook = s.idleHook; // the hook may replace itself
        hook(s.pumpCount);
        s.inIdleHook = false;
    }
    if (s.queue.empty() && s.idlePumpLimit > 0 && ++s.idlePumps == s.idlePumpLimit && !s.guardFired) {
        s.guardFired = true;
        std::fprintf(stderr, "scripted: %d pumps with nothing queued; sending WM_CLOSE\n", s.idlePumpLimit);
        if (HWND h = scripted::currentWindow()) queueItem(Item{MSG{h, WM_CLOSE, 0, 0, 0, {}}});
    }
    return FALSE;
}

} // namespace

ATOM WINAPI RegisterClassA(const WNDCLASSA *wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    State &s = state();
    s.classes.push_back(ClassRecord{wc->lpszClassName, wc->lpfnWndProc, wc->style, wc->hIcon, wc->hCursor,
                                    wc->hInstance});
    return ATOM(0xC000 + s.classes.size() - 1);
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE) {
    auto &classes = state().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (lpClassName && !IS_INTRESOURCE(lpClassName) && zd::win32::equalsNoCase(it->name.c_str(), lpClassName)) {
            classes.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return FALSE;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    State &s = state();
    const ClassRecord *cls = lpClassName ? findClass(lpClassName) : nullptr;
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (s.failNextCreate) {
        s.failNextCreate = false;
        SetLastError(ERROR_OUTOFMEMORY);
        return nullptr;
    }
    Window w;
    WindowRecord &r = w.record;
    r.hwnd = reinterpret_cast<HWND>(kHandleBase + kHandleStep * s.windows.size());
    r.className = cls->name;
    r.title = lpWindowName ? lpWindowName : "";
    r.titles.push_back(r.title);
    r.style = dwStyle & ~WS_VISIBLE;
    r.exStyle = dwExStyle;
    r.instance = hInstance;
    if (nWidth == CW_USEDEFAULT || nHeight == CW_USEDEFAULT) {
        RECT outer{0, 0, 640, 480};
        AdjustWindowRect(&outer, dwStyle, FALSE);
        nWidth = outer.right - outer.left;
        nHeight = outer.bottom - outer.top;
    }
    if (X == CW_USEDEFAULT) X = Y = 0;
    r.rect = RECT{X, Y, X + nWidth, Y + nHeight};
    zd::win32::clientSizeFromOuter(dwStyle, nWidth, nHeight, r.clientWidth, r.clientHeight);
    w.proc = cls->proc;
    HWND hwnd = r.hwnd;
    s.windows.push_back(std::move(w));

    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, LONG(dwStyle), lpWindowName,
                     lpClassName, dwExStyle};
    if (sendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (findWindow(hwnd) && (dwStyle & WS_VISIBLE)) ShowWindow(hwnd, SW_SHOW);
    return findWindow(hwnd) ? hwnd : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    Window *w = findWindow(hWnd);
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->destroying = true;
    sendMessage(hWnd, WM_DESTROY, 0, 0);
    findWindowAny(hWnd)->record.alive = false;
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return findWindow(hWnd) ? TRUE : FALSE; }

BOOL WINAPI IsIconic(HWND hWnd) {
    Window *w = findWindow(hWnd);
    return w && w->record.minimized ? TRUE : FALSE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    Window *w = findWindow(hWnd);
    if (!w) return FALSE;
    WindowRecord &r = w->record;
    BOOL was = r.visible ? TRUE : FALSE;
    r.showCommands.push_back(nCmdShow);
    switch (nCmdShow) {
    case SW_HIDE: r.visible = false; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!r.minimized) {
            w->savedWidth = r.clientWidth;
            w->savedHeight = r.clientHeight;
        }
        r.visible = r.minimized = true;
        break;
    case SW_RESTORE:
    case SW_MAXIMIZE:
        if (r.minimized) {
            r.clientWidth = w->savedWidth;
            r.clientHeight = w->savedHeight;
        }
        r.minimized = false;
        r.visible = true;
        break;
    default: r.visible = true; break;
    }
    w->paintPending = true;
    return was;
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    Window *w = findWindow(hWnd);
    if (!w) return FALSE;
    if (w->paintPending) sendMessage(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    Window *w = findWindow(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    w->record.title = lpString ? lpString : "";
    w->record.titles.push_back(w->record.title);
    return TRUE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    Window *w = findWindow(hWnd);
    if (!w || !lpString || nMaxCount <= 0) return 0;
    size_t n = std::min(w->record.title.size(), size_t(nMaxCount - 1));
    std::memcpy(lpString, w->record.title.data(), n);
    lpString[n] = 0;
    return int(n);
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    Window *w = findWindow(hWnd);
    if (!w || !lpRect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const WindowRecord &r = w->record;
    *lpRect = r.minimized ? RECT{0, 0, 0, 0} : RECT{0, 0, r.clientWidth, r.clientHeight};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Window *w = findWindow(hWnd);
    if (!w || !lpRect) return FALSE;
    *lpRect = w->record.rect;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    Window *w = findWindow(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o = clientOrigin(*w);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    Window *w = findWindow(hWnd);
    if (!w || !lpPoint) return FALSE;
    POINT o = clientOrigin(*w);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hWnd, const RECT *, BOOL) {
    if (!hWnd) {
        for (Window &w : state().windows)
            if (w.record.alive) w.paintPending = true;
        return TRUE;
    }
    Window *w = findWindow(hWnd);
    if (!w) return FALSE;
    w->paintPending = true;
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    Window *w = findWindow(hWnd);
    if (!w || !lpPaint) return nullptr;
    std::memset(lpPaint, 0, sizeof *lpPaint);
    w->paintPending = false;
    const WindowRecord &r = w->record;
    if (r.visible && !r.minimized) lpPaint->rcPaint = RECT{0, 0, r.clientWidth, r.clientHeight};
    lpPaint->hdc = reinterpret_cast<HDC>(hWnd);
    return lpPaint->hdc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT *) { return findWindow(hWnd) ? TRUE : FALSE; }

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    State &s = state();
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    bool filtered = hWnd || wMsgFilterMin || wMsgFilterMax;
    auto inRange = [&](UINT m) {
        return (!wMsgFilterMin && !wMsgFilterMax) || (m >= wMsgFilterMin && m <= wMsgFilterMax);
    };
    // Queued messages of the current batch. Filtering looks past non-matching ones, as the
    // platform does; a filtered peek never ends the batch.
    for (auto it = s.queue.begin(); it != s.queue.end();) {
        if (it->batchBreak) break;
        HWND target = it->msg.hwnd ? it->msg.hwnd : currentWindow();
        Window *w = findWindow(target);
        if (it->msg.hwnd && !w) { // its window is gone: the message went with it
            it = s.queue.erase(it);
            continue;
        }
        if ((hWnd && target != hWnd) || !inRange(it->msg.message)) {
            ++it;
            continue;
        }
        Item item = *it;
        item.msg.hwnd = w ? target : nullptr;
        if (remove) s.queue.erase(it);
        if (w && remove) applyAction(item, *w);
        *lpMsg = item.msg;
        lpMsg->time = DWORD(s.counter * 1000 / s.frequency);
        lpMsg->pt = s.cursor;
        return TRUE;
    }
    if (s.quitPosted && inRange(WM_QUIT) && !hWnd) {
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = WPARAM(s.quitCode);
        if (remove) s.quitPosted = false;
        return TRUE;
    }
    for (Window &w : s.windows) {
        if (!w.record.alive || w.destroying || !w.paintPending || (hWnd && w.record.hwnd != hWnd)) continue;
        if (!inRange(WM_PAINT)) break;
        if (remove) w.paintPending = false; // taking it validates, so the queue cannot spin
        *lpMsg = MSG{w.record.hwnd, WM_PAINT, 0, 0, DWORD(s.counter * 1000 / s.frequency), s.cursor};
        return TRUE;
    }
    if (filtered || !remove) return FALSE;
    if (!s.queue.empty() && s.queue.front().batchBreak) s.queue.pop_front();
    return reportEmpty();
}

BOOL WINAPI TranslateMessage(const MSG *) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg) {
    if (!lpMsg || !findWindow(lpMsg->hwnd)) return 0;
    return sendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !findWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    postToCurrentBatch(Item{MSG{hWnd, Msg, wParam, lParam, 0, {}}});
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return findWindow(hWnd) ? sendMessage(hWnd, Msg, wParam, lParam) : 0;
}

void WINAPI PostQuitMessage(int nExitCode) {
    state().quitPosted = true;
    state().quitCode = nExitCode;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM lParam) {
    Window *w = findWindow(hWnd);
    if (!w) return 0;
    switch (Msg) {
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_PAINT: w->paintPending = false; return 0;
    case WM_WINDOWPOSCHANGED: {
        auto *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE)) {
            const WindowRecord &r = w->record;
            WPARAM kind = r.minimized ? SIZE_MINIMIZED : SIZE_RESTORED;
            int cx = r.minimized ? 0 : r.clientWidth, cy = r.minimized ? 0 : r.clientHeight;
            sendMessage(hWnd, WM_SIZE, kind, MAKELPARAM(cx, cy));
        }
        return 0;
    }
    default: return 0;
    }
}

SDL_Window *zdWindowSurface(HWND) { return nullptr; }

HMONITOR zdMonitorForDisplay(int displayIndex) {
    return displayIndex == 0 ? reinterpret_cast<HMONITOR>(uintptr_t(1)) : nullptr;
}

int zdDisplayForMonitor(HMONITOR monitor) { return reinterpret_cast<uintptr_t>(monitor) == 1 ? 0 : -1; }

HMONITOR WINAPI MonitorFromWindow(HWND, DWORD) { return zdMonitorForDisplay(0); }
HMONITOR WINAPI MonitorFromPoint(POINT, DWORD) { return zdMonitorForDisplay(0); }

BOOL WINAPI GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi) {
    if (zdDisplayForMonitor(hMonitor) != 0 || !lpmi || lpmi->cbSize < sizeof(MONITORINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpmi->rcMonitor = state().monitorBounds;
    lpmi->rcWork = state().monitorWork;
    lpmi->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
}
