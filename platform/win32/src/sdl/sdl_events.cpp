// SDL events into window messages: keys, mouse motion, buttons and wheel, window state and close
// requests, queued for the shared message pump (message_queue.h). A cursor warp comes back as
// exactly one WM_MOUSEMOVE, which SetCursorPos has queued already; the motion SDL reports for the
// warp is dropped here.
#include "sdl_backend.h"

#include "cursor.h"
#include "keymap.h"
#include "message_params.h"
#include "message_queue.h"
#include "sdl_video.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace zd::win32 {
namespace {

// A cursor warp whose own motion may still come from SDL: where it went, and when.
struct ExpectedEcho {
    POINT target;  // screen coordinates
    Uint32 ticks;
};

// The SDL event type that marks a warp's place among SDL's events (0 until the first warp),
// and the warps passed in SDL's events whose motion has not come yet, oldest first.
struct WarpEchoes {
    Uint32 marker = 0;
    Uint32 lastWarpTicks = 0;           // SDL's clock when the last warp was made; 0 before the first
    std::vector<ExpectedEcho> waiting;  // at most kMaxExpectedEchoes: reserved once, never grows
};

// How long after its warp a motion still counts as the warp's own, and how many warps may wait
// for theirs at once. A warp to where the cursor already is gets no motion at all, so the window
// has to close on its own: within it, only a motion landing exactly on the target is dropped, and
// a later move of the user to exactly that point moves nothing anyway.
constexpr Uint32 kEchoWindowMs = 1000;
constexpr size_t kMaxExpectedEchoes = 16;

WarpEchoes &echoes() {
    static WarpEchoes e;
    return e;
}

// Mouse motion. A warp comes back from SDL as motion to its target: SDL reports the warp itself
// on drivers without a pointer of their own (offscreen), the display server does on the others
// (none for a warp to where the pointer already is). SetCursorPos has already queued the one
// WM_MOUSEMOVE a warp makes, so those reports are dropped here:
//
//   motion after a warp's marker            | what it is                                | delivered
//   ----------------------------------------+-------------------------------------------+----------
//   on a waiting warp's target, in its time | that warp's own; earlier ones never came  | no
//   anywhere else                           | the user's; no warp's own is due any more | yes
//
// Motion already queued when the warp was made comes before its marker, so it is delivered.
void expectEcho(const SDL_UserEvent &marker) {
    auto &waiting = echoes().waiting;
    waiting.reserve(kMaxExpectedEchoes);
    if (waiting.size() == kMaxExpectedEchoes) waiting.erase(waiting.begin());
    waiting.push_back(ExpectedEcho{
        POINT{LONG(reinterpret_cast<intptr_t>(marker.data1)), LONG(reinterpret_cast<intptr_t>(marker.data2))},
        marker.timestamp});
}

bool isWarpEcho(POINT screen, Uint32 ticks) {
    auto &waiting = echoes().waiting;
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        if (SDL_TICKS_PASSED(ticks, it->ticks + kEchoWindowMs)) continue;
        if (it->target.x == screen.x && it->target.y == screen.y) {
            waiting.erase(waiting.begin(), it + 1);
            return true;
        }
    }
    waiting.clear();
    return false;
}

WPARAM keyStateOf(Uint32 buttons) {
    WPARAM mk = 0;
    if (buttons & SDL_BUTTON_LMASK) mk |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) mk |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) mk |= MK_MBUTTON;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) mk |= MK_SHIFT;
    if (mod & KMOD_CTRL) mk |= MK_CONTROL;
    return mk;
}

// The window a motion belongs to. SDL's offscreen driver gives no window the mouse focus and
// reports motion with window id 0: it goes to the newest window, like keys without a window.
Window *motionWindow(Uint32 windowId) { return windowId ? findWindowBySdlId(windowId) : newestWindow(); }

// Mouse messages reach a window only inside its client area unless it holds the capture, as on
// the desktop. X11 keeps reporting motion and the release to the window a button was pressed in
// wherever the pointer goes (its implicit grab); those reports move the cursor and nothing else:
//
//   pointer                 | SetCapture on the window | message
//   ------------------------+--------------------------+---------
//   in the client area      | either                   | yes
//   outside it              | yes                      | yes
//   outside it              | no                       | none
//
// Motion events that follow each other in SDL's queue become one WM_MOUSEMOVE at the last point,
// as the desktop delivers a mouse move: the position as of when it is taken. A frame's worth of
// motion then reaches mouse-look as one offset from the centre rather than as a run of offsets
// that each count from it.
//
// SDL also reports the pointer's position when it crosses a window's edge, as motion: on entering,
// where it entered (on X11 that may be where it was before a warp the server has not applied
// yet, so a window made under the pointer would see a jump that nobody made), and on leaving, the
// position clamped to the window's edge. A leave report is no move: the desktop sends a window no
// move for the pointer leaving it. An entry reported before the last warp is none either. Without a pointer the display
// server lets the layer warp (Wayland), the layer's pointer is relative while the cursor is hidden (sdl_cursor.cpp):
// each motion moves it from where the last warp put it, by SDL's relative offsets or, while the
// pointer is followed, by the difference from its last position (its first one after following
// began or after it entered the window moves nothing: it is where the pointer came back in).
//
//   motion                                          | cursor position   | WM_MOUSEMOVE
//   ------------------------------------------------+-------------------+--------------
//   entering, reported before the last warp         | unchanged         | no
//   right before the window's SDL_WINDOWEVENT_LEAVE | unchanged         | no
//   while the pointer is relative                   | moved by the offs.| yes (client)
//   any other                                       | the event's point | as above

// The next `count` SDL events, without taking them; how many there are.
int peekEvents(SDL_Event *out, int count) {
    return SDL_PeepEvents(out, count, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool isCrossing(const SDL_Event &e, Uint8 which, Uint32 windowId) {
    return e.type == SDL_WINDOWEVENT && e.window.event == which && e.window.windowID == windowId;
}

// Whether the first queued event is motion of the window that the pointer's leaving follows.
bool leaveReportIsNext(Uint32 windowId) {
    SDL_Event next[2];
    return peekEvents(next, 2) == 2 && next[0].type == SDL_MOUSEMOTION && next[0].motion.windowID == windowId &&
           isCrossing(next[1], SDL_WINDOWEVENT_LEAVE, windowId);
}

void takeEvent() {
    SDL_Event taken;
    SDL_PeepEvents(&taken, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void translateRelativeMotion(Window &w, SDL_MouseMotionEvent e) {
    POINT offset{e.xrel, e.yrel};
    SDL_Event next;
    while (peekEvents(&next, 1) == 1 && next.type == SDL_MOUSEMOTION && next.motion.windowID == e.windowID) {
        takeEvent();
        offset.x += next.motion.xrel, offset.y += next.motion.yrel;
        e.x = next.motion.x, e.y = next.motion.y;
        e.state = next.motion.state;
    }
    // A followed pointer moves by the difference of its positions; SDL's offsets of the first
    // position after its relative mode ends count from where that mode had it.
    if (followedPointer() && !followedMove(POINT{e.x, e.y}, offset)) return;
    POINT moved = cursorPosition();
    moved.x += offset.x, moved.y += offset.y;
    setCursorPosition(moved);
    POINT o = backend().clientOrigin(w);
    POINT client{moved.x - o.x, moved.y - o.y};
    if (!mouseMessageReaches(w, client)) return;
    queueWindowMessage(w.hwnd, WM_MOUSEMOVE, keyStateOf(e.state), pointParam(client.x, client.y));
}

void translateMotion(SDL_MouseMotionEvent e) {
    Window *w = motionWindow(e.windowID);
    if (!w) return;
    if (relativePointer()) return translateRelativeMotion(*w, e);
    SDL_Event next;
    if (peekEvents(&next, 1) == 1 && isCrossing(next, SDL_WINDOWEVENT_LEAVE, e.windowID)) return;
    POINT o = backend().clientOrigin(*w);
    if (isWarpEcho(POINT{o.x + e.x, o.y + e.y}, e.timestamp)) return;
    while (peekEvents(&next, 1) == 1 && next.type == SDL_MOUSEMOTION && next.motion.windowID == e.windowID) {
        if (leaveReportIsNext(e.windowID)) {
            takeEvent();
            break;
        }
        takeEvent();
        e = next.motion;
    }
    setCursorPosition(POINT{o.x + e.x, o.y + e.y});
    if (!mouseMessageReaches(*w, POINT{e.x, e.y})) return;
    queueWindowMessage(w->hwnd, WM_MOUSEMOVE, keyStateOf(e.state), pointParam(e.x, e.y));
}

// The entry point SDL reports right after the pointer enters a window. Reported no later than
// the last warp was made, it is where the pointer was before that warp: dropped, the warp's
// target stands. Otherwise it is the pointer's move into the window, as the desktop reports one.
void takeEntryPoint(const SDL_WindowEvent &enter) {
    SDL_Event next;
    if (peekEvents(&next, 1) != 1 || next.type != SDL_MOUSEMOTION || next.motion.windowID != enter.windowID) return;
    const Uint32 warped = echoes().lastWarpTicks;
    if (warped == 0 || SDL_TICKS_PASSED(next.motion.timestamp, warped + 1)) return;  // translated as a move
    takeEvent();
}

// Key messages carry the key's scan code and extended flag; message_params.h packs the rest.
void translateKey(const SDL_KeyboardEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) w = newestWindow();
    unsigned vk = virtualKeyFromSdl(e.keysym.sym, e.keysym.scancode);
    if (!w || vk == 0) return;
    bool down = e.type == SDL_KEYDOWN;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    LPARAM lParam = keyParam(down, e.repeat != 0, alt, unsigned(e.keysym.scancode), isExtendedKey(e.keysym.sym));
    queueWindowMessage(w->hwnd, keyMessage(vk, down, alt), vk, lParam);
}

void translateButton(const SDL_MouseButtonEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) return;
    int button;
    switch (e.button) {
    case SDL_BUTTON_LEFT: button = 0; break;
    case SDL_BUTTON_MIDDLE: button = 1; break;
    case SDL_BUTTON_RIGHT: button = 2; break;
    default: return;
    }
    if (e.type == SDL_MOUSEBUTTONDOWN) pointerButtonPressed();
    POINT o = backend().clientOrigin(*w);
    // A relative pointer's place is the layer's own; SDL's position of it means nothing.
    POINT client{e.x, e.y};
    if (relativePointer()) client = POINT{cursorPosition().x - o.x, cursorPosition().y - o.y};
    else setCursorPosition(POINT{o.x + e.x, o.y + e.y});
    if (!mouseMessageReaches(*w, client)) return;
    queueWindowMessage(w->hwnd, mouseButtonMessage(button, e.type == SDL_MOUSEBUTTONDOWN),
                       keyStateOf(SDL_GetMouseState(nullptr, nullptr)), pointParam(client.x, client.y));
}

void translateWheel(const SDL_MouseWheelEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) return;
    float notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.preciseY : e.preciseY;
    int delta = int(notches * WHEEL_DELTA + (notches < 0 ? -0.5f : 0.5f));
    if (delta == 0) return;
    POINT o = backend().clientOrigin(*w);
    WPARAM wParam = wheelParam(keyStateOf(SDL_GetMouseState(nullptr, nullptr)), delta);
    queueWindowMessage(w->hwnd, WM_MOUSEWHEEL, wParam, pointParam(o.x + e.mouseX, o.y + e.mouseY));  // screen
}

void translateWindowEvent(const SDL_WindowEvent &e) {
    Window *w = findWindowBySdlId(e.windowID);
    if (!w) return;
    windowEventArrived(sdlWindow(*w), e.event);
    switch (e.event) {
    case SDL_WINDOWEVENT_SHOWN:
        w->visible = true;
        w->paintPending = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN: w->visible = false; break;
    case SDL_WINDOWEVENT_EXPOSED: w->paintPending = true; break;
    case SDL_WINDOWEVENT_MOVED: queueWindowPosChanged(*w, SWP_NOSIZE | SWP_NOZORDER); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        queueWindowPosChanged(*w, SWP_NOMOVE | SWP_NOZORDER);
        w->paintPending = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        w->minimized = true;
        queueWindowPosChanged(*w, SWP_NOMOVE | SWP_NOZORDER);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        if (w->minimized || e.event == SDL_WINDOWEVENT_MAXIMIZED) {
            w->minimized = false;
            queueWindowPosChanged(*w, SWP_NOMOVE | SWP_NOZORDER);
        }
        w->paintPending = true;
        break;
    case SDL_WINDOWEVENT_ENTER:
        pointerEntered();
        takeEntryPoint(e);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: queueWindowMessage(w->hwnd, WM_SETFOCUS, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        pointerFocusMoved();
        queueWindowMessage(w->hwnd, WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE: queueWindowMessage(w->hwnd, WM_CLOSE, 0, 0); break;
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
        if (Window *w = newestWindow()) queueWindowMessage(w->hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        if (e.type == echoes().marker && e.type != 0) expectEcho(e.user);
        break;
    }
}

}  // namespace

// One SDL event at a time, so that what the window procedure does about a message (a warp, a
// posted message) comes before the events SDL still holds.
bool SdlBackend::pollEvents() {
    SDL_Event event;
    if (!videoStarted() || !SDL_PollEvent(&event)) return false;
    translate(event);
    return true;
}

WPARAM SdlBackend::mouseKeyState() { return keyStateOf(SDL_GetMouseState(nullptr, nullptr)); }

// The marker goes behind whatever input the display server has reported so far, so that input
// stays the user's, and ahead of what SDL reports of the warp.
void markCursorWarp(POINT screen) {
    WarpEchoes &e = echoes();
    if (e.marker == 0) {
        Uint32 type = SDL_RegisterEvents(1);
        if (type == Uint32(-1)) return;
        e.marker = type;
    }
    SDL_PumpEvents();
    SDL_Event marker{};
    marker.type = e.marker;
    marker.user.timestamp = SDL_GetTicks();
    e.lastWarpTicks = marker.user.timestamp ? marker.user.timestamp : 1;
    marker.user.data1 = reinterpret_cast<void *>(intptr_t(screen.x));
    marker.user.data2 = reinterpret_cast<void *>(intptr_t(screen.y));
    SDL_PushEvent(&marker);
}

}  // namespace zd::win32
