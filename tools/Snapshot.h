// Writes what a window shows in its client area as a PNG file, encoded with the
// platform's imaging component. The stand-ins call it once, at the end of playing.
// COM must be initialised on the calling thread.
#pragma once

#include <windows.h>

#include <string>

namespace Snapshot {

// False with outError when the window cannot be read or the file cannot be written.
bool WriteWindowPNG(HWND inWind, const std::wstring& inPath, std::string* outError);

}  // namespace Snapshot
