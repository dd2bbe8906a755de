// The one application object of the program, made during static initialisation so that its
// settings are read before the entry point runs.
#include "demo/App.h"

#include <new>

BaseApp *app = new (std::nothrow) App();
