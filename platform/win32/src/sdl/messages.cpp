// The message queue: posted messages first, then SDL events turned into window messages, then
// WM_QUIT once PostQuitMessage was called, then WM_PAINT for windows that need painting. Messages
// reach the window procedure only through DispatchMessageA, on the calling thread.
#include "cursor_state.h"
#include "keymap.h"
#include "sdl_video.h"
#include "window.h"

#include <SDL.h>

#include <deque>

namespace zd::win32 {
namespace {

struct MessageQueue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    // WM_WINDOWPOSCHANGED points into this ring; an entry outlives its dispatch by many messages.
    WINDOWPOS positions[64] = {};
    unsigned nextPosition = 0;
};

MessageQueue &queue() {
    static MessageQueue q;
    return q;
}

void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = SDL_GetTicks();
    msg.pt = knownCursorPosition();
    queue().posted.push_back(msg);
}

void postWindowPos(Window &w, UINT flags) {
    MessageQueue &q = queue();
    WINDOWPOS &pos = q.positions[q.nextPosition++ % 64];
    RECT r = outerRect(w);
    pos = WINDOWPOS{w.hwnd, nullptr, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top), flags};
    post(w.hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

WPARAM mouseKeyState(Uint32 buttons) {
    WPARAM mk = 0;
    if (buttons & SDL_BUTTON_LMASK) mk |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) mk |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) mk |= MK_MBUTTON;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) mk |= MK_SHIFT;
    if (mod & KMOD_CTRL) mk |= MK_CONTROL;
    return mk;
}

LPARAM clientPoint(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }

// Key messages: repeat count 1, the extended flag, bit 29 while Alt is held, bit 30 when the key
// was already down (auto-repeat and every release), bit 31 on release. F10 is a system key.
void translateKey(const SDL_KeyboardEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) w = newestWindow();
    unsigned vk = virtualKeyFromSdl(e.keysym.sym);
    if (!w || vk == 0) return;
    bool down = e.type == SDL_KEYDOWN;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    DWORD lParam = 1u | (DWORD(e.keysym.scancode & 0xFF) << 16);
    if (isExtendedKey(e.keysym.sym)) lParam |= 1u << 24;
    if (alt) lParam |= 1u << 29;
    if (!down || e.repeat) lParam |= 1u << 30;
    if (!down) lParam |= 1u << 31;
    bool system = alt || vk == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    post(w->hwnd, message, vk, LPARAM(lParam));
}

void translateButton(const SDL_MouseButtonEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) return;
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    switch (e.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    default: return;
    }
    POINT o = clientOrigin(*w);
    noteCursorPosition(POINT{o.x + e.x, o.y + e.y});
    post(w->hwnd, message, mouseKeyState(SDL_GetMouseState(nullptr, nullptr)), clientPoint(e.x, e.y));
}

void translateWheel(const SDL_MouseWheelEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) return;
    float notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.preciseY : e.preciseY;
    int delta = int(notches * WHEEL_DELTA + (notches < 0 ? -0.5f : 0.5f));
    if (delta == 0) return;
    POINT o = clientOrigin(*w);
    WPARAM wParam = MAKEWPARAM(WORD(mouseKeyState(SDL_GetMouseState(nullptr, nullptr))), WORD(SHORT(delta)));
    post(w->hwnd, WM_MOUSEWHEEL, wParam, clientPoint(o.x + e.mouseX, o.y + e.mouseY)); // screen coordinates
}

void translateWindowEvent(const SDL_WindowEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN: w->visible = true; w->paintPending = true; break;
    case SDL_WINDOWEVENT_HIDDEN: w->visible = false; break;
    case SDL_WINDOWEVENT_EXPOSED: w->paintPending = true; break;
    case SDL_WINDOWEVENT_MOVED: postWindowPos(*w, SWP_NOSIZE | SWP_NOZORDER); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: postWindowPos(*w, SWP_NOMOVE | SWP_NOZORDER); w->paintPending = true; break;
    case SDL_WINDOWEVENT_MINIMIZED:
        w->minimized = true;
        postWindowPos(*w, SWP_NOMOVE | SWP_NOZORDER);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        if (w->minimized || e.event == SDL_WINDOWEVENT_MAXIMIZED) {
            w->minimized = false;
            postWindowPos(*w, SWP_NOMOVE | SWP_NOZORDER);
        }
        w->paintPending = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: post(w->hwnd, WM_SETFOCUS, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: post(w->hwnd, WM_KILLFOCUS, 0, 0); break;
    case SDL_WINDOWEVENT_CLOSE: post(w->hwnd, WM_CLOSE, 0, 0); break;
    default: break;
    }
}

void translate(const SDL_Event &e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: translateKey(e.key); break;
    case SDL_MOUSEMOTION:
        if (Window *w = findWindowBySdlId(e.motion.windowID)) {
            POINT o = clientOrigin(*w);
            noteCursorPosition(POINT{o.x + e.motion.x, o.y + e.motion.y});
            post(w->hwnd, WM_MOUSEMOVE, mouseKeyState(e.motion.state), clientPoint(e.motion.x, e.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translateButton(e.button); break;
    case SDL_MOUSEWHEEL: translateWheel(e.wheel); break;
    case SDL_WINDOWEVENT: translateWindowEvent(e.window); break;
    case SDL_QUIT:
        // A request to end (a signal, or the session): the newest window is asked to close. SDL
        // raises no SDL_QUIT of its own for a window's close button (see sdl_video.cpp).
        if (Window *w = newestWindow()) post(w->hwnd, WM_CLOSE, 0, 0);
        break;
    default: break;
    }
}

bool matches(const MSG &m, HWND hWnd, UINT minMsg, UINT maxMsg) {
    if (hWnd && m.hwnd != hWnd) return false;
    if (minMsg == 0 && maxMsg == 0) return true;
    return m.message >= minMsg && m.message <= maxMsg;
}

// Takes the first matching posted message, dropping those whose window is gone.
bool takePosted(MSG &out, HWND hWnd, UINT minMsg, UINT maxMsg, bool remove) {
    auto &posted = queue().posted;
    for (auto it = posted.begin(); it != posted.end();) {
        if (it->hwnd && !findWindow(it->hwnd)) {
            it = posted.erase(it);
            continue;
        }
        if (matches(*it, hWnd, minMsg, maxMsg)) {
            out = *it;
            if (remove) posted.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

} // namespace
} // namespace zd::win32

using namespace zd::win32;

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (takePosted(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    if (videoStarted()) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            translate(event);
            if (takePosted(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
        }
    }
    MessageQueue &q = queue();
    if (q.quitPosted && matches(MSG{nullptr, WM_QUIT, 0, 0, 0, {}}, nullptr, wMsgFilterMin, wMsgFilterMax)) {
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = WPARAM(q.quitCode);
        if (remove) q.quitPosted = false;
        return TRUE;
    }
    for (Window *w : liveWindows()) {
        if (!w->paintPending || w->destroying || (hWnd && w->hwnd != hWnd)) continue;
        MSG paint{w->hwnd, WM_PAINT, 0, 0, SDL_GetTicks(), knownCursorPosition()};
        if (!matches(paint, hWnd, wMsgFilterMin, wMsgFilterMax)) continue;
        // Taking the paint message validates the window, so a procedure that never calls
        // BeginPaint cannot make the queue spin.
        if (remove) w->paintPending = false;
        *lpMsg = paint;
        return TRUE;
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG *) { return FALSE; } // no character messages in this layer

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg) {
    if (!lpMsg) return 0;
    Window *w = findWindow(lpMsg->hwnd);
    if (!w) return 0;
    return w->proc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !findWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    post(hWnd, Msg, wParam, lParam);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window *w = findWindow(hWnd);
    return w ? w->proc(hWnd, Msg, wParam, lParam) : 0;
}

void WINAPI PostQuitMessage(int nExitCode) {
    queue().quitPosted = true;
    queue().quitCode = nExitCode;
}

// The default handling the system relies on: closing destroys the window, and a placement change
// that is not told to keep the size reports the new client size with WM_SIZE.
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM lParam) {
    Window *w = findWindow(hWnd);
    if (!w) return 0;
    switch (Msg) {
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_PAINT: w->paintPending = false; return 0;
    case WM_WINDOWPOSCHANGED: {
        auto *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE)) {
            SIZE size = clientSize(*w);
            WPARAM kind = w->minimized ? SIZE_MINIMIZED
                          : (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED
                                                                                 : SIZE_RESTORED;
            w->proc(hWnd, WM_SIZE, kind, MAKELPARAM(size.cx, size.cy));
        }
        if (pos && !(pos->flags & SWP_NOMOVE) && findWindow(hWnd)) {
            POINT o = clientOrigin(*w);
            w->proc(hWnd, WM_MOVE, 0, MAKELPARAM(WORD(SHORT(o.x)), WORD(SHORT(o.y))));
        }
        return 0;
    }
    default: return 0;
    }
}
