/*
 * Builds the URL by swapping separators; no character is percent-encoded.
 */
#include "StandInPicture.h"

std::wstring StandInPicture::FileURL(const std::wstring& inNativePath)
{
    std::wstring out = L"file:///";
    for (wchar_t c : inNativePath)
        out += c == L'\\' ? L'/' : c;
    return out;
}
