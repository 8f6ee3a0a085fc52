// UTF-8 <-> UTF-16 for test fixtures, done with the system's own converter so that
// fixture paths never depend on the encoders under test.
#pragma once

#include <string>

std::wstring Widen(const std::string& inUTF8);
std::string Narrow(const std::wstring& inWide);
