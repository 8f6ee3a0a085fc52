// The engine description reader over any bytes, against the description rules written
// out again: the member each of the first 18 lines goes to, cut to the member's size
// and zero-terminated, "*" leaving a text member empty, the numbers as bf_atoi reads
// them, line 2 handed out whole, and every other byte of the record zero.
#include "AtoiModel.h"
#include "BFEngineInfoReader.h"
#include "FuzzSupport.h"
#include "LineModel.h"
#include "TextOf.h"

namespace {

void PutMember(char* outMember, size_t inSize, const std::string& inLine) {
    if (inLine == "*")
        return;
    size_t n = inLine.size() < inSize - 1 ? inLine.size() : inSize - 1;
    std::memcpy(outMember, inLine.data(), n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize) {
    FuzzBytes in(inData, inSize);
    bool withLibLine = in.Flag();
    std::string text = in.Rest();

    // The first 18 lines; past the end of the text, empty ones.
    std::vector<ModelLine> model = ModelLines(text, false);
    std::vector<std::string> line(19);
    for (size_t k = 0; k < model.size() && k < 18; k++)
        line[k + 1] = model[k].text;

    BFEngineInfo want;
    std::memset(&want, 0, sizeof(want));
    PutMember(want.displayName, sizeof(want.displayName), line[1]);
    PutMember(want.extraText, sizeof(want.extraText), line[3]);
    PutMember(want.altName, sizeof(want.altName), line[5]);
    PutMember(want.infoLine6, sizeof(want.infoLine6), line[6]);
    PutMember(want.infoLine7, sizeof(want.infoLine7), line[7]);
    for (int k = 0; k < 5; k++)
        PutMember(want.infoLines8to12[k], sizeof(want.infoLines8to12[k]), line[8 + k]);
    PutMember(want.infoLine13, sizeof(want.infoLine13), line[13]);
    for (int k = 0; k < 4; k++)
        want.infoNumbers[k] = ModelAtoi(line[14 + k], true);
    PutMember(want.infoLine18, sizeof(want.infoLine18), line[18]);

    // The record in a block of its own, so a write past it is seen; filled with junk
    // first, which must all be gone.
    std::unique_ptr<BFEngineInfo> got(new BFEngineInfo);
    std::memset(got.get(), 0x5A, sizeof(BFEngineInfo));
    UnownedStr source(text);
    UtilStr libLine("stale");
    BFReadEngineInfo(source.Str(), got.get(), withLibLine ? &libLine : nullptr);

    FUZZ_CHECK(std::memcmp(got.get(), &want, sizeof(want)) == 0);
    FUZZ_CHECK(TextOf(libLine) == (withLibLine ? line[2] : std::string("stale")));
    // The text read is left as it was.
    FUZZ_CHECK(TextOf(source.Str()) == text);
    return 0;
}
