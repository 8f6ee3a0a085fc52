// Swaps one imported function of a loaded module by rewriting its import address table,
// so a test, the benchmark or the engine probe can put its own clock or a counting
// wrapper under the plug-in's calls.
#pragma once

#include <windows.h>

// Puts inNew into inModule's slot for inName imported from inDll (matched without
// regard to case). Returns what the slot held, or null when the module has no such import.
void* FakeSwapImport(HMODULE inModule, const char* inDll, const char* inName, void* inNew);
