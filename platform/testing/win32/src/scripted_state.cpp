// The scripted double's one state object, and the backend it fills for the shared Win32 code.
#include "scripted_state.h"

namespace zd::win32 {

Backend &backend() {
    static zd::test::scripted::detail::ScriptedBackend scripted;
    return scripted;
}

}  // namespace zd::win32

namespace zd::test::scripted::detail {

State &state() {
    static State s;
    return s;
}

WindowEntry *findEntry(HWND hwnd) {
    for (WindowEntry &e : state().windows)
        if (e.record.hwnd == hwnd) return &e;
    return nullptr;
}

void queueItem(Item item) {
    State &s = state();
    s.script.push_back(std::move(item));
    s.idlePumps = 0;
}

}  // namespace zd::test::scripted::detail
