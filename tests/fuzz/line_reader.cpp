// The line reader over any bytes, in one buffer and cut into several refills, lines and
// tokens, against the rules written out again: the same lines with the same status,
// no hang (every read makes progress or ends the stream), nothing read past a buffer.
#include "BFIStream.h"
#include "FuzzSupport.h"
#include "LineModel.h"
#include "TextOf.h"

namespace {

// A stream whose buffer is refilled from further pieces of the text, each in a block of
// its own and exactly its size.
class PiecesStream : public BFIStream {
public:
    void Start(const std::vector<std::string>& inPieces) {
        mFirst.reset(new UnownedStr(inPieces[0]));
        mRest.clear();
        for (size_t i = 1; i < inPieces.size(); i++)
            mRest.emplace_back(new ExactCopy(inPieces[i]));
        mNext = 0;
        Tie(mFirst->Str());
    }

    // The token scanner behind Readln, stopping at any byte from 0 to 32.
    long ReadToken(UtilStr* outToken) {
        const char* text = nullptr;
        long len = Read_Private(&text, true);
        outToken->Assign(text, len);
        return mStatus;
    }

protected:
    void OnEndOfStream() override {
        if (mNext < mRest.size()) {
            mBufPtr = mRest[mNext]->Get();
            mBufLen = mRest[mNext]->Length();
            mPos = 0;
            mNext++;
            return;
        }
        BFIStream::OnEndOfStream();
    }

private:
    std::unique_ptr<UnownedStr> mFirst;
    std::vector<std::unique_ptr<ExactCopy>> mRest;
    size_t mNext = 0;
};

// Reads until the stream reports a status, comparing every line with the model; then
// a used-up stream keeps giving empty text and the same status.
// Without inCheckText only the statuses are compared (reads that assign no line).
template <typename ReadProc>
void CheckReads(const std::vector<ModelLine>& inWant, ReadProc inRead, bool inCheckText = true) {
    size_t k = 0;
    for (;; k++) {
        FUZZ_CHECK(k < inWant.size());  // more lines than the text has: no progress
        UtilStr line("stale");
        long status = inRead(&line);
        if (inCheckText)
            FUZZ_CHECK(TextOf(line) == inWant[k].text);
        FUZZ_CHECK(status == inWant[k].status);
        if (status != 0)
            break;
    }
    FUZZ_CHECK(k + 1 == inWant.size());
    for (int again = 0; again < 2; again++) {
        UtilStr line;
        FUZZ_CHECK(inRead(&line) == inWant.back().status);
        FUZZ_CHECK(line.Length() == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize) {
    FuzzBytes in(inData, inSize);
    int cuts = in.Byte() % 8;
    std::vector<size_t> at;
    for (int i = 0; i < cuts; i++)
        at.push_back(in.Byte());
    bool nullLines = in.Flag();
    std::string text = in.Rest();

    std::vector<ModelLine> lines = ModelLines(text, false);
    std::vector<ModelLine> tokens = ModelLines(text, true);

    // Never tied: not open, empty text.
    {
        BFIStream stream;
        UtilStr line("stale");
        FUZZ_CHECK(stream.Readln(&line) == kBFErrNotOpen);
        FUZZ_CHECK(line.Length() == 0);
    }

    // One buffer; tied a second time it reads the same again.
    UnownedStr whole(text);
    BFIStream stream;
    for (int pass = 0; pass < 2; pass++) {
        stream.Tie(whole.Str());
        CheckReads(lines, [&](UtilStr* outLine) {
            return (nullLines && pass == 1) ? stream.Readln(nullptr) : stream.Readln(outLine);
        }, !(nullLines && pass == 1));
    }

    // The same text in pieces (empty ones included), lines and then tokens.
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t cut : at) {
        size_t to = from + cut % (text.size() - from + 1);
        pieces.push_back(text.substr(from, to - from));
        from = to;
    }
    pieces.push_back(text.substr(from));

    PiecesStream pieced;
    pieced.Start(pieces);
    CheckReads(lines, [&](UtilStr* outLine) { return pieced.Readln(outLine); });
    pieced.Start(pieces);
    CheckReads(tokens, [&](UtilStr* outToken) { return pieced.ReadToken(outToken); });
    return 0;
}
