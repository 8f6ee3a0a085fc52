// The layout tables of docs/ENGINE_INTERFACE.md, which engine authors build from, against
// the compiled declarations: every row the document states must match the offset (or size)
// this build compiles, in the column of this build's architecture, and every field listed
// here must be stated.
#include <gtest/gtest.h>

#include <stdio.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BFVisualAPI.h"

namespace {

// Parses the offset tables out of a Markdown document and compares them with the offsetof and
// sizeof values of this build. ReadDoc loads the whole text, LayoutRows turns it into rows that
// remember their line number, and the test matches them with kCompiled by record and field name.
// The match runs both ways: a stated row that kCompiled lacks fails, and so does a kCompiled entry
// that the document lacks. One build checks one offset column, chosen by k64, so covering both
// columns takes an x86 and an x64 build.
constexpr bool k64 = sizeof(void*) == 8;

struct Compiled {
    const char* record;
    const char* field;   // "(size)": the size of the whole record
    size_t      value;
};

// The stringised names are the key the document's rows are matched by, so a name in the document
// has to be spelled exactly as in the header. A field renamed in the header stops this table from
// compiling.
#define POLAR_FIELD(rec, fld) { #rec, #fld, offsetof(rec, fld) }
#define POLAR_SIZE(rec) { #rec, "(size)", sizeof(rec) }

const Compiled kCompiled[] = {
    POLAR_FIELD(BFVisualAPI, EngineDesc),
    POLAR_FIELD(BFVisualAPI, CreateInstanceFcn),
    POLAR_FIELD(BFVisualAPI, ReleaseInstanceFcn),
    POLAR_FIELD(BFVisualAPI, SetPortFcn),
    POLAR_FIELD(BFVisualAPI, StopOutputFcn),
    POLAR_FIELD(BFVisualAPI, RenderFcn),
    POLAR_FIELD(BFVisualAPI, CommandFcn),
    POLAR_SIZE(BFVisualAPI),
    POLAR_FIELD(BFEngineDesc, displayName),
    POLAR_FIELD(BF_GetSoundData_Params, reserved0),
    POLAR_FIELD(BF_GetSoundData_Params, waveformCapacity),
    POLAR_FIELD(BF_GetSoundData_Params, waveformScale),
    POLAR_FIELD(BF_GetSoundData_Params, waveform),
    POLAR_FIELD(BF_GetSoundData_Params, waveformCount),
    POLAR_FIELD(BF_GetSoundData_Params, spectrumCapacity),
    POLAR_FIELD(BF_GetSoundData_Params, binsPerValue),
    POLAR_FIELD(BF_GetSoundData_Params, firstBin),
    POLAR_FIELD(BF_GetSoundData_Params, reserved8),
    POLAR_FIELD(BF_GetSoundData_Params, spectrum),
    POLAR_FIELD(BF_GetSoundData_Params, spectrumCount),
    POLAR_SIZE(BF_GetSoundData_Params),
    POLAR_FIELD(BFImageRef, kind),
    POLAR_FIELD(BFImageRef, hostRef),
    POLAR_FIELD(BFImageRef, data),
    POLAR_FIELD(BFImageRef, size),
    POLAR_SIZE(BFImageRef),
    POLAR_FIELD(BFTrackInfo, size),
    POLAR_FIELD(BFTrackInfo, version),
    POLAR_FIELD(BFTrackInfo, title),
    POLAR_FIELD(BFTrackInfo, artist),
    POLAR_FIELD(BFTrackInfo, album),
    POLAR_SIZE(BFTrackInfo),
    POLAR_FIELD(BFFullscreenRes, width),
    POLAR_FIELD(BFFullscreenRes, height),
    POLAR_FIELD(BFFullscreenRes, bitDepth),
    POLAR_FIELD(BFFullscreenRes, reserved),
    POLAR_SIZE(BFFullscreenRes),
    POLAR_FIELD(BFRect, left),
    POLAR_FIELD(BFRect, top),
    POLAR_FIELD(BFRect, right),
    POLAR_FIELD(BFRect, bottom),
    POLAR_SIZE(BFRect),
    POLAR_FIELD(BFPoint, h),
    POLAR_FIELD(BFPoint, v),
    POLAR_SIZE(BFPoint),
};

// A layout row: | `record` | `field` or size | x86 offset | x64 offset |
struct DocRow {
    std::string record;
    std::string field;
    long        x86;
    long        x64;
    int         line;
};

std::string Trim(const std::string& inText)
{
    size_t b = inText.find_first_not_of(" \t");
    size_t e = inText.find_last_not_of(" \t\r");
    // For a lone '\r', b is 0 and e is npos, so e - b + 1 wraps round to 0 and the result is empty
    // as well. The '\r' matters because the document is read in binary mode and keeps CRLF line
    // ends.
    return b == std::string::npos ? std::string() : inText.substr(b, e - b + 1);
}

std::string Unquote(const std::string& inCell)
{
    // Both backquotes are needed: `left` becomes left, while a plain (size) passes through as it
    // is.
    if (inCell.size() >= 2 && inCell.front() == '`' && inCell.back() == '`')
        return inCell.substr(1, inCell.size() - 2);
    return inCell;
}

bool ParseNumber(const std::string& inCell, long* outValue)
{
    // Digits only: std::stol alone would accept a sign or stop quietly at trailing text, reading
    // "12 bytes" as 12. On refusal the output keeps its earlier value.
    if (inCell.empty() || inCell.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *outValue = std::stol(inCell);
    return true;
}

// Rows of the tables whose heading reads "| record | field | x86 offset | x64 offset |".
std::vector<DocRow> LayoutRows(const std::string& inText)
{
    std::vector<DocRow> rows;
    std::istringstream in(inText);
    std::string line;
    bool inLayout = false;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        // A line that does not start with a bar ends the table, so each later table needs its own
        // heading before its rows count.
        if (line.empty() || line[0] != '|') {
            inLayout = false;
            continue;
        }
        std::vector<std::string> cells;
        // The first bar is dropped, otherwise the split would begin with an empty cell and the
        // columns would be off by one.
        std::stringstream cellsIn(line.substr(1));
        std::string cell;
        while (std::getline(cellsIn, cell, '|'))
            cells.push_back(Trim(cell));
        if (!cells.empty() && cells.back().empty())
            cells.pop_back();
        if (cells.size() == 4 && cells[0] == "record" && cells[1] == "field" &&
            cells[2] == "x86 offset" && cells[3] == "x64 offset") {
            inLayout = true;
            continue;
        }
        // Passes over rows of other tables, rows without exactly four cells and the dashed line
        // under the heading.
        if (!inLayout || cells.size() != 4 || cells[0].find("---") != std::string::npos)
            continue;
        // The offsets start at -1, which no compiled value equals, so a cell that fails to parse
        // cannot match by chance. A bad x86 cell also leaves x64 at -1, because && stops there.
        DocRow row{Unquote(cells[0]), Unquote(cells[1]), -1, -1, number};
        EXPECT_TRUE(ParseNumber(cells[2], &row.x86) && ParseNumber(cells[3], &row.x64))
            << "line " << number << ": offsets are not numbers: " << line;
        rows.push_back(row);
    }
    return rows;
}

std::string ReadDoc()
{
    // The document lies on the build host: reach it through Wine's drive for the root.
    std::string path = std::string("Z:") + POLAR_ENGINE_INTERFACE_DOC;
    std::string text;
    FILE* f = fopen(path.c_str(), "rb");
    // An unreadable document comes back as empty text, which the test's first assertion reports.
    if (f == nullptr)
        return text;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), f)) > 0)
        text.append(buf, got);
    fclose(f);
    return text;
}

TEST(EngineInterfaceDoc, EveryStatedOffsetIsTheCompiledOne)
{
    std::string text = ReadDoc();
    ASSERT_FALSE(text.empty()) << "cannot read " << POLAR_ENGINE_INTERFACE_DOC;
    std::vector<DocRow> rows = LayoutRows(text);
    ASSERT_FALSE(rows.empty()) << "no layout table found";

    std::set<std::string> stated;
    for (const DocRow& row : rows) {
        std::string key = row.record + "." + row.field;
        // A set's insert gives false in second when the key is already there, which is how a
        // repeated row is noticed.
        EXPECT_TRUE(stated.insert(key).second) << "line " << row.line << ": " << key << " stated twice";
        const Compiled* found = nullptr;
        for (const Compiled& c : kCompiled)
            if (row.record == c.record && row.field == c.field)
                found = &c;
        if (found == nullptr) {
            ADD_FAILURE() << "line " << row.line << ": " << key << " is not in the headers' records";
            continue;
        }
        long want = k64 ? row.x64 : row.x86;
        EXPECT_EQ(want, (long)found->value)
            << "line " << row.line << ": " << key << " (" << (k64 ? "x64" : "x86") << ")";
    }
    // The reverse direction: it also catches a row that LayoutRows passed over, for instance
    // because of its cell count.
    for (const Compiled& c : kCompiled)
        EXPECT_EQ(1u, stated.count(std::string(c.record) + "." + c.field))
            << c.record << "." << c.field << " is not stated in the document";
}

}  // namespace
