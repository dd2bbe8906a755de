// One call for the scripted double to forget what the shared code holds between tests.
#include "backend.h"
#include "clipboard.h"
#include "cursor.h"
#include "global_memory.h"
#include "message_queue.h"
#include "registry_backend.h"
#include "window_list.h"

namespace zd::win32 {

void resetSharedStateForTests() {
    resetWindowsForTests();
    resetQueueForTests();
    resetCursorForTests();
    resetClipboardForTests();
    registryResetForTests();
    globalMemoryResetForTests();
    SetLastError(0);
}

}  // namespace zd::win32
