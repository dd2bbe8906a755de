// The registry behaviour both layers promise, written once. Each test program supplies
// resetRegistryStore(), which empties its store (a fresh file, or the scripted registry).
#pragma once

void resetRegistryStore();
