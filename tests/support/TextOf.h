// A UtilStr's counted text as a std::string, zero bytes included, for comparing in tests.
#pragma once

#include <string>

#include "UtilStr.h"

inline std::string TextOf(const UtilStr& inStr)
{
    return std::string(inStr.CStr(), (size_t) inStr.Length());
}
