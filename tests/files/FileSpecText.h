// Building a BFFileSpec from a path and reading its path back, for the file tests.
#pragma once

#include <string>

#include "BFFileSpec.h"
#include "TextOf.h"

inline BFFileSpec SpecOf(const std::string& inPath)
{
    BFFileSpec spec;
    spec.AssignAbsolutePath(inPath.c_str(), -1);
    return spec;
}

inline std::string PathOf(const BFFileSpec& inSpec)
{
    return TextOf(inSpec.Path());
}
