// Operations the framework's own files share (input, camera, dialogs, overlay) that are not part
// of BaseApp's interface: each is defined in the file of its concern.
#pragma once

#include <windows.h>

class BaseApp;
class Dialog;
class Widget;

// OptionsDialog.cpp: a dialog seen as the widget it is. Null for a null dialog.
Widget *dialogWidget(Dialog *dialog);
// OptionsDialog.cpp: the overlay is about to delete `widget`; a dialog field naming it is cleared,
// so neither the options toggle nor a second "Configure keys" reaches a deleted dialog.
void forgetDialog(BaseApp &app, Widget *widget);

// Input.cpp: the options key and the joystick's options button. Hides the options dialog with
// the keys and joystick dialogs when it is shown; otherwise leaves mouse-look and shows them.
void toggleDialogs(BaseApp &app);

// Camera.cpp: the mouse-look turn for the cursor at (x, y) in client pixels, measured from the
// centre of the client area (where the cursor is warped back after each turn).
void turnCameraByMouse(BaseApp &app, int x, int y);
// Camera.cpp: the camera's position and angles as source text on the clipboard (F12).
void copyCameraToClipboard(const BaseApp &app);

// Frame.cpp: the benchmark key. Closes an open benchmark file, or opens "Benchmark.xls" and
// writes its header line.
void toggleBenchmark(BaseApp &app);

// WindowProc.cpp and Frame.cpp: their process-wide state back to its start values (last mouse
// position and wheel remainder, with mouse-look's below; the benchmark counters, with the
// overlay's frame counter). The entry point calls them, so every run of the program starts alike.
void resetWindowProcState();
void resetFrameCounters();
// Overlay.cpp: the frame counter back to its start values; part of resetFrameCounters.
void resetOverlayCounters();
// Input.cpp: mouse-look's globals (the saved cursor position and the echo flag) back to their start
// values; part of resetWindowProcState.
void resetMouseLookState();
// Input.cpp: the window `hwnd` gained (true) or lost the keyboard focus (WM_SETFOCUS,
// WM_KILLFOCUS); a window being created starts as focused.
void mouseLookFocusChanged(BaseApp &app, HWND hwnd, bool focused);
