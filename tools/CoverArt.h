// The cover picture the stand-ins hand to the plug-ins: the bytes of an image file
// (checked to decode with the platform's imaging component), or, when none is given, a
// small generated BMP (a sunset gradient) so that a run without options shows a cover.
#pragma once

#include <string>
#include <vector>

namespace CoverArt {

// Reads the file and checks that it decodes as a picture. COM must be initialised.
bool Load(const std::wstring& inPath, std::vector<unsigned char>* outBytes, std::string* outError);

// A 64x64 24-bit BMP file image.
std::vector<unsigned char> Generated();

// The picture as PNG or JPEG file bytes, as a player of the newer iTunes set hands cover art
// over: PNG and JPEG bytes as they are, any other picture re-encoded as PNG. outIsJPEG
// tells which. False when the bytes do not decode. COM must be initialised.
bool AsPNGOrJPEG(const std::vector<unsigned char>& inBytes, std::vector<unsigned char>* outBytes, bool* outIsJPEG);

// Writes bytes to a file; false when that fails.
bool WriteFile(const std::wstring& inPath, const std::vector<unsigned char>& inBytes);

}  // namespace CoverArt
