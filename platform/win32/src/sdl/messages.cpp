// The message queue: posted messages first, then SDL events turned into window messages, then
// WM_QUIT once PostQuitMessage was called, then WM_PAINT for windows that need painting. Messages
// reach the window procedure only through DispatchMessageA, on the calling thread. A cursor warp
// comes back as exactly one WM_MOUSEMOVE, as on the desktop.
#include "../common/message_params.h"
#include "cursor_state.h"
#include "keymap.h"
#include "sdl_video.h"
#include "window.h"

#include <SDL.h>

#include <cstdint>
#include <deque>

namespace zd::win32 {
namespace {

// A cursor warp whose own motion may still come from SDL: where it went, and when.
struct ExpectedEcho {
    POINT target; // screen coordinates
    Uint32 ticks;
};

struct MessageQueue {
    std::deque<MSG> posted;
    bool quitPosted = false;
    int quitCode = 0;
    // WM_WINDOWPOSCHANGED points into this ring; an entry outlives its dispatch by many messages.
    WINDOWPOS positions[64] = {};
    unsigned nextPosition = 0;
    // The SDL event type that marks a warp's place among SDL's events (0 until the first warp),
    // and the warps passed in SDL's events whose motion has not come yet, oldest first.
    Uint32 warpMarker = 0;
    std::deque<ExpectedEcho> echoes;
};

// How long after its warp a motion still counts as the warp's own, and how many warps may wait
// for theirs at once. A warp to where the cursor already is gets no motion at all, so the window
// has to close on its own: within it, only a motion landing exactly on the target is dropped, and
// a later move of the user to exactly that point moves nothing anyway.
constexpr Uint32 kEchoWindowMs = 1000;
constexpr size_t kMaxExpectedEchoes = 16;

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

// Mouse motion. A warp comes back from SDL as motion to its target: SDL reports the warp itself
// on drivers without a pointer of their own (offscreen), the display server does on the others
// (none for a warp to where the pointer already is). SetCursorPos has already posted the one
// WM_MOUSEMOVE a warp makes, so those reports are dropped here:
//
//   motion after a warp's marker            | what it is                                | delivered
//   ----------------------------------------+-------------------------------------------+----------
//   on a waiting warp's target, in its time | that warp's own; earlier ones never came  | no
//   anywhere else                           | the user's; no warp's own is due any more | yes
//
// Motion already queued when the warp was made comes before its marker, so it is delivered.
void expectEcho(const SDL_UserEvent &marker) {
    auto &echoes = queue().echoes;
    if (echoes.size() == kMaxExpectedEchoes) echoes.pop_front();
    echoes.push_back(ExpectedEcho{POINT{LONG(reinterpret_cast<intptr_t>(marker.data1)),
                                        LONG(reinterpret_cast<intptr_t>(marker.data2))},
                                  marker.timestamp});
}

bool isWarpEcho(POINT screen, Uint32 ticks) {
    auto &echoes = queue().echoes;
    for (auto it = echoes.begin(); it != echoes.end(); ++it) {
        if (SDL_TICKS_PASSED(ticks, it->ticks + kEchoWindowMs)) continue;
        if (it->target.x == screen.x && it->target.y == screen.y) {
            echoes.erase(echoes.begin(), it + 1);
            return true;
        }
    }
    echoes.clear();
    return false;
}

// The window a motion belongs to. SDL's offscreen driver gives no window the mouse focus and
// reports motion with window id 0: it goes to the newest window, like keys without a window.
Window *motionWindow(Uint32 windowId) { return windowId ? findWindowBySdlId(windowId) : newestWindow(); }

// Motion events that follow each other in SDL's queue become one WM_MOUSEMOVE at the last point,
// as the desktop delivers a mouse move: the position as of when it is taken. A frame's worth of
// motion then reaches mouse-look as one offset from the centre rather than as a run of offsets
// that each count from it.
void translateMotion(SDL_MouseMotionEvent e) {
    Window *w = motionWindow(e.windowID);
    if (!w) return;
    POINT o = clientOrigin(*w);
    if (isWarpEcho(POINT{o.x + e.x, o.y + e.y}, e.timestamp)) return;
    SDL_Event next;
    while (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
           next.type == SDL_MOUSEMOTION && next.motion.windowID == e.windowID &&
           SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
        e = next.motion;
    noteCursorPosition(POINT{o.x + e.x, o.y + e.y});
    post(w->hwnd, WM_MOUSEMOVE, mouseKeyState(e.state), pointParam(e.x, e.y));
}

// Key messages carry the key's scan code and extended flag; message_params.h packs the rest.
void translateKey(const SDL_KeyboardEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) w = newestWindow();
    unsigned vk = virtualKeyFromSdl(e.keysym.sym);
    if (!w || vk == 0) return;
    bool down = e.type == SDL_KEYDOWN;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    LPARAM lParam = keyParam(down, e.repeat != 0, alt, unsigned(e.keysym.scancode), isExtendedKey(e.keysym.sym));
    post(w->hwnd, keyMessage(vk, down, alt), vk, lParam);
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
    post(w->hwnd, message, mouseKeyState(SDL_GetMouseState(nullptr, nullptr)), pointParam(e.x, e.y));
}

void translateWheel(const SDL_MouseWheelEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) return;
    float notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.preciseY : e.preciseY;
    int delta = int(notches * WHEEL_DELTA + (notches < 0 ? -0.5f : 0.5f));
    if (delta == 0) return;
    POINT o = clientOrigin(*w);
    WPARAM wParam = wheelParam(mouseKeyState(SDL_GetMouseState(nullptr, nullptr)), delta);
    post(w->hwnd, WM_MOUSEWHEEL, wParam, pointParam(o.x + e.mouseX, o.y + e.mouseY)); // screen coordinates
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
    case SDL_MOUSEMOTION: translateMotion(e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: translateButton(e.button); break;
    case SDL_MOUSEWHEEL: translateWheel(e.wheel); break;
    case SDL_WINDOWEVENT: translateWindowEvent(e.window); break;
    case SDL_QUIT:
        // A request to end (a signal, or the session): the newest window is asked to close. SDL
        // raises no SDL_QUIT of its own for a window's close button (see sdl_video.cpp).
        if (Window *w = newestWindow()) post(w->hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        if (e.type == queue().warpMarker && e.type != 0) expectEcho(e.user);
        break;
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

void beginCursorWarp(POINT screen) {
    if (!videoStarted()) return;
    // One warp, one WM_MOUSEMOVE, also for a warp to where the cursor already is: posted now, so
    // it comes after every message queued before the warp and before any motion after it.
    if (Window *w = newestWindow()) {
        POINT o = clientOrigin(*w);
        post(w->hwnd, WM_MOUSEMOVE, mouseKeyState(SDL_GetMouseState(nullptr, nullptr)),
             pointParam(screen.x - o.x, screen.y - o.y));
    }
    // The marker goes behind whatever input the display server has reported so far, so that input
    // stays the user's, and ahead of what SDL reports of the warp.
    MessageQueue &q = queue();
    if (q.warpMarker == 0) {
        Uint32 type = SDL_RegisterEvents(1);
        if (type == Uint32(-1)) return;
        q.warpMarker = type;
    }
    SDL_PumpEvents();
    SDL_Event marker{};
    marker.type = q.warpMarker;
    marker.user.timestamp = SDL_GetTicks();
    marker.user.data1 = reinterpret_cast<void *>(intptr_t(screen.x));
    marker.user.data2 = reinterpret_cast<void *>(intptr_t(screen.y));
    SDL_PushEvent(&marker);
}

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
            w->proc(hWnd, WM_MOVE, 0, pointParam(o.x, o.y));
        }
        return 0;
    }
    default: return 0;
    }
}
