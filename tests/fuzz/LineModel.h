// The line reader's rules written out a second way: the lines, and the status each
// comes with, that BFIStream hands out for a text, for the fuzz targets of the line
// reader and the engine description.
#pragma once

#include <string>
#include <vector>

#include "BFError.h"

struct ModelLine {
    std::string text;
    long status;
};

// Every line up to and including the first one that comes with a non-zero status.
// Lines end at CR or LF, or with inStopAtSpace at any byte from 0 to 32; leading bytes
// from 0 to 32 are skipped; a text used up gives empty text with the end status.
inline std::vector<ModelLine> ModelLines(const std::string& inText, bool inStopAtSpace) {
    auto isEnd = [&](unsigned char c) { return inStopAtSpace ? c <= 32 : (c == 10 || c == 13); };
    std::vector<ModelLine> lines;
    size_t pos = 0;
    for (;;) {
        while (pos < inText.size() && (unsigned char) inText[pos] <= 32)
            pos++;
        if (pos == inText.size()) {
            lines.push_back({"", kBFErrEndOfStream});
            return lines;
        }
        size_t end = pos;
        while (end < inText.size() && !isEnd((unsigned char) inText[end]))
            end++;
        std::string line = inText.substr(pos, end - pos);
        if (end == inText.size()) {
            lines.push_back({line, kBFErrEndOfStream});
            return lines;
        }
        lines.push_back({line, 0});
        pos = end + 1;
    }
}
