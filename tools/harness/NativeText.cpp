/*
 * Converts text in two passes, the first asking Windows for the length and the second filling a
 * string of that size; empty input gives an empty string.
 */
#include "NativeText.h"

#include <windows.h>

std::wstring Widen(const std::string& inUTF8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, inUTF8.data(), (int)inUTF8.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, inUTF8.data(), (int)inUTF8.size(), &out[0], n);
    return out;
}

std::string Narrow(const std::wstring& inWide)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, inWide.data(), (int)inWide.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, inWide.data(), (int)inWide.size(), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring NativePath(const std::wstring& inPath)
{
    // Just a leading slash marks a Unix path: /tmp/a.png becomes Z:\tmp\a.png, while C:/a.png
    // comes back unchanged.
    if (inPath.empty() || inPath[0] != L'/')
        return inPath;
    std::wstring out = L"Z:";
    for (wchar_t c : inPath)
        out += c == L'/' ? L'\\' : c;
    return out;
}
