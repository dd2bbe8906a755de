// The test binaries' application pointer and the program runner. The pointer starts null: each
// test makes its application after scripting the registry it is to read.
#include "TestApp.h"

BaseApp *app = nullptr;
TestRecord record;

int runProgram(TestScript script) {
    record = TestRecord();
    app = new TestApp(std::move(script));
    return WinMain(reinterpret_cast<HINSTANCE>(0x400000), nullptr, const_cast<char *>(""), SW_SHOWNORMAL);
}
