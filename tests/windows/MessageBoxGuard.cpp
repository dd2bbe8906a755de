// Linked into the Wine tests that run the framework: a message box (showError's) would wait for a
// click nobody gives, and the run would stall until its timeout. A hook closes every box the
// moment it appears and fails the running test with the box's caption and text.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

HHOOK hook = nullptr;

LRESULT CALLBACK closeMessageBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[16] = {};
        GetClassNameA(box, className, sizeof className);
        if (std::string(className) == "#32770") {  // the dialog class message boxes use
            char caption[128] = {}, text[512] = {};
            GetWindowTextA(box, caption, sizeof caption);
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's static text
            ADD_FAILURE() << "message box \"" << caption << "\": " << text;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

struct Guard {
    Guard() { hook = SetWindowsHookExA(WH_CBT, closeMessageBoxes, nullptr, GetCurrentThreadId()); }
    ~Guard() {
        if (hook) UnhookWindowsHookEx(hook);
    }
} guard;

}  // namespace
