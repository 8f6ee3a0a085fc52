// Text between the forms the stand-ins, the benchmark and the tests meet: UTF-8 (what
// they print and what the build's paths are) and UTF-16 (what Windows takes), and a path
// of the build (a Unix path, reached through Wine's drive Z:) in the form the Windows
// calls take.
#pragma once

#include <string>

std::wstring Widen(const std::string& inUTF8);
std::string Narrow(const std::wstring& inWide);

// A Unix path as the same place on drive Z:, with Windows separators; any other path as
// given.
std::wstring NativePath(const std::wstring& inPath);
