// The clipboard's open state, which the scripted double reports to tests.
#pragma once

namespace zd::win32 {

bool clipboardIsOpen();
void resetClipboardForTests();

}  // namespace zd::win32
