// The thread's message queue as the backends fill it: input they translated and messages posted,
// in the order they were queued. PeekMessageA takes from it first, then polls the backend for
// more input, then reports WM_QUIT once PostQuitMessage was called, then WM_PAINT for windows
// that need painting.
#pragma once

#include <windows.h>

#include <cstddef>

namespace zd::win32 {

struct Window;

struct QueuedMessage {
    MSG msg{};                    // time and pt are stamped when it is queued
    bool toNewestWindow = false;  // its window is the newest live one when it is taken
    bool windowPos = false;       // WM_WINDOWPOSCHANGED: lParam points at a WINDOWPOS filled when taken
    UINT windowPosFlags = 0;
    int action = 0;  // the backend's own, for Backend::messageTaken
    int actionX = 0, actionY = 0;
};

// At the end of the queue, stamped with the backend's clock and the cursor's position.
void queueMessage(QueuedMessage m);
void queueWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// A placement change of w; the default handling turns it into WM_SIZE and WM_MOVE.
void queueWindowPosChanged(const Window &w, UINT flags);
size_t queuedMessageCount();

void resetQueueForTests();

}  // namespace zd::win32
