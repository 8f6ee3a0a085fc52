// Image files made in the test, for cover art: a BMP and a GIF written byte by byte, and
// PNG and JPEG files encoded with the platform's imaging component. Each is one solid colour.
#pragma once

#include <stdint.h>
#include <string>
#include <windows.h>

// inColour is 0x00RRGGBB.
std::string MakeBmp(long inWidth, long inHeight, uint32_t inColour);
// A one-pixel GIF (its two-colour palette and LZW data written by hand).
std::string MakeGif1x1(uint32_t inColour);
// inFormat is GUID_ContainerFormatPng or GUID_ContainerFormatJpeg; empty on failure.
std::string MakeEncoded(const GUID& inFormat, long inWidth, long inHeight, uint32_t inColour);
