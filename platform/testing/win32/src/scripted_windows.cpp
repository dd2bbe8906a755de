// The scripted double's windows and input: a window is a record with a client size of its own,
// and the script is its input source. The script goes into the shared message queue batch by
// batch, so the queue reports itself empty at the end of each batch; a placement change or cursor
// move a message carries is applied when the program takes it.
#include "scripted_state.h"

#include "cursor.h"
#include "message_queue.h"
#include "window_list.h"
#include "window_metrics.h"

#include <zd_window_surface.h>

#include <cstdio>

namespace zd::test::scripted::detail {

using zd::win32::QueuedMessage;
using zd::win32::Window;

namespace {

WindowEntry &entryOf(const Window &w) { return *static_cast<WindowEntry *>(w.native); }

void applyAction(const QueuedMessage &m, Window &w) {
    WindowEntry &e = entryOf(w);
    WindowRecord &r = e.record;
    switch (Action(m.action)) {
    case Action::None: break;
    case Action::Resize:
        r.clientWidth = m.actionX;
        r.clientHeight = m.actionY;
        w.minimized = false;
        w.paintPending = true;
        break;
    case Action::Minimize:
        if (!w.minimized) {
            e.savedWidth = r.clientWidth;
            e.savedHeight = r.clientHeight;
        }
        w.minimized = true;
        break;
    case Action::Restore:
        if (w.minimized) {
            r.clientWidth = e.savedWidth;
            r.clientHeight = e.savedHeight;
        }
        w.minimized = false;
        w.paintPending = true;
        break;
    case Action::CursorAt: {
        POINT o = zd::win32::backend().clientOrigin(w);
        zd::win32::setCursorPosition(POINT{o.x + m.actionX, o.y + m.actionY});
        break;
    }
    }
    r.minimized = w.minimized;
    // The buttons held, which the mouse move of a cursor warp reports.
    WPARAM &held = state().heldButtons;
    switch (m.msg.message) {
    case WM_LBUTTONDOWN: held |= MK_LBUTTON; break;
    case WM_LBUTTONUP: held &= ~WPARAM(MK_LBUTTON); break;
    case WM_MBUTTONDOWN: held |= MK_MBUTTON; break;
    case WM_MBUTTONUP: held &= ~WPARAM(MK_MBUTTON); break;
    case WM_RBUTTONDOWN: held |= MK_RBUTTON; break;
    case WM_RBUTTONUP: held &= ~WPARAM(MK_RBUTTON); break;
    default: break;
    }
}

// The end of a batch: the idle hook runs, and the guard against loops that never end counts.
void reportEmpty() {
    State &s = state();
    ++s.pumpCount;
    if (s.idleHook && !s.inIdleHook) {
        s.inIdleHook = true;
        auto hook = s.idleHook;  // the hook may replace itself
        hook(s.pumpCount);
        s.inIdleHook = false;
    }
    if (s.script.empty() && s.idlePumpLimit > 0 && ++s.idlePumps == s.idlePumpLimit && !s.guardFired) {
        s.guardFired = true;
        std::fprintf(stderr, "scripted: %d pumps with nothing queued; sending WM_CLOSE\n", s.idlePumpLimit);
        if (HWND h = zd::test::scripted::currentWindow()) queueItem(Item{MSG{h, WM_CLOSE, 0, 0, 0, {}}});
    }
}

}  // namespace

bool ScriptedBackend::createWindow(Window &w, const zd::win32::NativeWindowSpec &request) {
    State &s = state();
    WindowEntry &e = s.windows.emplace_back();
    WindowRecord &r = e.record;
    r.hwnd = w.hwnd;
    r.className = w.className;
    r.title = w.title;
    r.titles.push_back(r.title);
    r.style = w.style;
    r.exStyle = w.exStyle;
    r.instance = request.instance;
    int x = request.x == CW_USEDEFAULT ? 0 : request.x, y = request.x == CW_USEDEFAULT ? 0 : request.y;
    r.rect = RECT{x, y, x + request.outerWidth, y + request.outerHeight};
    r.clientWidth = request.clientWidth;
    r.clientHeight = request.clientHeight;
    w.native = &e;
    return true;
}

void ScriptedBackend::destroyWindow(Window &w) { entryOf(w).record.alive = false; }

void ScriptedBackend::showWindow(Window &w, int command, bool wasMinimized) {
    WindowEntry &e = entryOf(w);
    WindowRecord &r = e.record;
    r.showCommands.push_back(command);
    switch (command) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        if (!wasMinimized) {
            e.savedWidth = r.clientWidth;
            e.savedHeight = r.clientHeight;
        }
        break;
    case SW_RESTORE:
    case SW_MAXIMIZE:
        if (wasMinimized) {
            r.clientWidth = e.savedWidth;
            r.clientHeight = e.savedHeight;
        }
        break;
    default: break;
    }
    r.visible = w.visible;
    r.minimized = w.minimized;
}

void ScriptedBackend::setWindowTitle(Window &w, const char *title) {
    WindowRecord &r = entryOf(w).record;
    r.title = title;
    r.titles.push_back(r.title);
}

SIZE ScriptedBackend::clientSize(const Window &w) {
    const WindowRecord &r = entryOf(w).record;
    return SIZE{r.clientWidth, r.clientHeight};
}

// Where the test put client (0, 0) of every window, else inside the frame of the creation rectangle.
POINT ScriptedBackend::clientOrigin(const Window &w) {
    const State &s = state();
    if (s.clientOriginSet) return s.clientOrigin;
    const WindowRecord &r = entryOf(w).record;
    RECT f = zd::win32::frameInsets(r.style, FALSE);
    return POINT{r.rect.left + f.left, r.rect.top + f.top};
}

RECT ScriptedBackend::outerRect(const Window &w) { return entryOf(w).record.rect; }

bool ScriptedBackend::displayRects(int display, RECT &bounds, RECT &work) {
    if (display != 0) return false;
    bounds = state().monitorBounds;
    work = state().monitorWork;
    return true;
}

// The rest of the current batch, as input that has arrived.
bool ScriptedBackend::pollEvents() {
    auto &script = state().script;
    bool moved = false;
    while (!script.empty() && !script.front().batchBreak) {
        const Item &item = script.front();
        QueuedMessage m;
        m.msg = item.msg;
        m.toNewestWindow = !item.msg.hwnd;
        m.windowPos = item.msg.message == WM_WINDOWPOSCHANGED;
        m.windowPosFlags = item.posFlags;
        m.action = int(item.action);
        m.actionX = item.width;
        m.actionY = item.height;
        zd::win32::queueMessage(m);
        script.pop_front();
        moved = true;
    }
    return moved;
}

// Messages come out with the double's clock and cursor as of when they are taken, after the
// change they carry.
void ScriptedBackend::messageTaken(QueuedMessage &m, Window *w, bool removed) {
    if (w && removed) applyAction(m, *w);
    m.msg.time = clockMilliseconds();
    m.msg.pt = zd::win32::cursorPosition();
}

void ScriptedBackend::queueDrained() {
    auto &script = state().script;
    if (!script.empty() && script.front().batchBreak) script.pop_front();
    reportEmpty();
}

}  // namespace zd::test::scripted::detail

// Scripted windows have no native surface: the graphics layer renders into a hidden one of its own.
SDL_Window *zdWindowSurface(HWND) { return nullptr; }
