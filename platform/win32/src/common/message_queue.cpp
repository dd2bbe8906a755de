// The message queue and the default window procedure. Messages reach a window procedure only
// through DispatchMessageA or SendMessageA, on the calling thread; taking the paint message
// validates the window, so a procedure that never calls BeginPaint cannot make the queue spin.
#include "message_queue.h"

#include "backend.h"
#include "cursor.h"
#include "message_params.h"
#include "window_list.h"

#include <vector>

namespace zd::win32 {
namespace {

// WM_WINDOWPOSCHANGED points into this ring; an entry outlives its dispatch by many messages.
constexpr unsigned kWindowPosRing = 64;

// A vector, not a deque: it keeps its capacity, so a steady frame loop allocates nothing here.
// It holds a handful of messages at a time, and taking one from the middle is what filters do.
struct QueueState {
    std::vector<QueuedMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;
    WINDOWPOS positions[kWindowPosRing] = {};
    unsigned nextPosition = 0;
};

QueueState &state() {
    static QueueState s;
    return s;
}

bool inRange(UINT message, UINT minMsg, UINT maxMsg) {
    return (minMsg == 0 && maxMsg == 0) || (message >= minMsg && message <= maxMsg);
}

// The backend finishes the message, then a placement change gets its WINDOWPOS.
void finish(QueuedMessage &m, Window *w, bool remove) {
    backend().messageTaken(m, w, remove);
    if (!m.windowPos || !w) return;
    QueueState &q = state();
    WINDOWPOS &pos = q.positions[q.nextPosition++ % kWindowPosRing];
    RECT r = backend().outerRect(*w);
    pos = WINDOWPOS{w->hwnd,         nullptr, int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top),
                    m.windowPosFlags};
    m.msg.lParam = reinterpret_cast<LPARAM>(&pos);
}

// The first queued message that matches the filter, dropping those whose window is gone.
// Filtering looks past the messages that do not match, as the platform does.
bool takeQueued(MSG &out, HWND hWnd, UINT minMsg, UINT maxMsg, bool remove) {
    auto &queue = state().queue;
    for (auto it = queue.begin(); it != queue.end();) {
        Window *w = nullptr;
        if (it->toNewestWindow) {
            w = newestWindow();
        } else if (it->msg.hwnd && !(w = findWindow(it->msg.hwnd))) {
            it = queue.erase(it);  // its window is gone: the message went with it
            continue;
        }
        HWND target = w ? w->hwnd : nullptr;
        if ((hWnd && target != hWnd) || !inRange(it->msg.message, minMsg, maxMsg)) {
            ++it;
            continue;
        }
        QueuedMessage m = *it;
        m.msg.hwnd = target;
        if (remove) queue.erase(it);
        finish(m, w, remove);
        out = m.msg;
        return true;
    }
    return false;
}

bool takePaint(MSG &out, HWND hWnd, UINT minMsg, UINT maxMsg, bool remove) {
    if (!inRange(WM_PAINT, minMsg, maxMsg)) return false;
    for (const auto &w : windowList()) {
        if (!w->paintPending || w->destroying || (hWnd && w->hwnd != hWnd)) continue;
        if (remove) w->paintPending = false;
        out = MSG{w->hwnd, WM_PAINT, 0, 0, backend().tickCount(), cursorPosition()};
        return true;
    }
    return false;
}

// The default handling of a placement change: WM_SIZE with the new client size unless the size
// was kept, then WM_MOVE with the new client origin unless the place was.
void windowPosChanged(Window &w, const WINDOWPOS *pos) {
    if (!pos) return;
    sendSizeAndMove(w, !(pos->flags & SWP_NOSIZE), !(pos->flags & SWP_NOMOVE));
}

}  // namespace

void queueMessage(QueuedMessage m) {
    m.msg.time = backend().tickCount();
    m.msg.pt = cursorPosition();
    state().queue.push_back(m);
}

void queueWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QueuedMessage m;
    m.msg.hwnd = hwnd;
    m.msg.message = message;
    m.msg.wParam = wParam;
    m.msg.lParam = lParam;
    queueMessage(m);
}

void queueWindowPosChanged(const Window &w, UINT flags) {
    QueuedMessage m;
    m.msg.hwnd = w.hwnd;
    m.msg.message = WM_WINDOWPOSCHANGED;
    m.windowPos = true;
    m.windowPosFlags = flags;
    queueMessage(m);
}

size_t queuedMessageCount() { return state().queue.size(); }

void resetQueueForTests() { state() = QueueState(); }

}  // namespace zd::win32

using namespace zd::win32;

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
    if (!lpMsg) return FALSE;
    const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (takeQueued(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    while (backend().pollEvents())
        if (takeQueued(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    // WM_QUIT belongs to the thread, not to a window: a peek for one window never sees it.
    QueueState &q = state();
    if (q.quitPosted && !hWnd && inRange(WM_QUIT, wMsgFilterMin, wMsgFilterMax)) {
        *lpMsg = MSG{};
        lpMsg->message = WM_QUIT;
        lpMsg->wParam = WPARAM(q.quitCode);
        if (remove) q.quitPosted = false;
        return TRUE;
    }
    if (takePaint(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
    if (!hWnd && !wMsgFilterMin && !wMsgFilterMax && remove) backend().queueDrained();
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg) {
    Window *w = lpMsg ? findWindow(lpMsg->hwnd) : nullptr;
    return w ? callWindowProc(*w, lpMsg->message, lpMsg->wParam, lpMsg->lParam) : 0;
}

// A null window posts to the thread: PeekMessageA hands the message out without a window.
// The message goes behind the input that counts as arrived (Backend::inputBeforePost).
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd && !findWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    backend().inputBeforePost();
    queueWindowMessage(hWnd, Msg, wParam, lParam);
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    Window *w = findWindow(hWnd);
    return w ? callWindowProc(*w, Msg, wParam, lParam) : 0;
}

void WINAPI PostQuitMessage(int nExitCode) {
    state().quitPosted = true;
    state().quitCode = nExitCode;
}

// The default handling the system relies on: closing destroys the window, painting validates it,
// and a placement change reports the new client size and origin.
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM lParam) {
    Window *w = findWindow(hWnd);
    if (!w) return 0;
    switch (Msg) {
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_PAINT: w->paintPending = false; return 0;
    case WM_WINDOWPOSCHANGED: windowPosChanged(*w, reinterpret_cast<const WINDOWPOS *>(lParam)); return 0;
    default: return 0;
    }
}
