// The line reader: blank and leading white space rules, buffer refills and tokens.
#include "BFIStream.h"

#include "BFError.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One result of Readln, text and status together, so that a whole run of reads can be compared
// with a single EXPECT_EQ on vectors.
struct Line {
    std::string text;
    long status;
    bool operator==(const Line& inOther) const { return text == inOther.text && status == inOther.status; }
};

// gtest finds this operator through the type's own namespace and uses it to print both lists when
// a comparison fails.
std::ostream& operator<<(std::ostream& ioOut, const Line& inLine)
{
    return ioOut << "\"" << inLine.text << "\"/" << inLine.status;
}

// Reads lines up to the first one that comes with a non-zero status; a further call
// must then give empty text and the same status.
std::vector<Line> ReadAll(BFIStream& ioStream)
{
    std::vector<Line> lines;
    // The bound keeps a reader that never reports an end from hanging the test; the longest case
    // below gives four lines.
    for (int i = 0; i < 20; i++) {
        // The line starts out as "junk", so a Readln that leaves its output untouched shows up as
        // wrong text.
        UtilStr line("junk");
        long status = ioStream.Readln(&line);
        // Built from pointer and length because a line may hold a zero byte, which would cut a
        // plain C string short.
        lines.push_back({ std::string(line.CStr(), line.Length()), status });
        if (status != 0)
            break;
    }
    UtilStr after("junk");
    long status = ioStream.Readln(&after);
    EXPECT_EQ(status, lines.back().status) << "a used-up stream stays used up";
    EXPECT_EQ(after.Length(), 0);
    return lines;
}

const long kEnd = kBFErrEndOfStream;

TEST(BFIStreamLines, LineRules)
{
    // Text that runs up to the end without a line break arrives together with kEnd: "a" gives one
    // line, while "a\n" gives "a" with 0 and then an empty line with kEnd. Empty lines never come
    // out, as they are skipped like leading white space. Control bytes, zero included, are skipped
    // at the start of a line but kept inside it, and "\xA0" is not taken as white space.
    struct { std::string text; std::vector<Line> want; } cases[] = {
        { "  a\r\n\nb", { { "a", 0 }, { "b", kEnd } } },
        { "a\n", { { "a", 0 }, { "", kEnd } } },
        { "a", { { "a", kEnd } } },
        { "", { { "", kEnd } } },
        { "\r\n\r\n  \t", { { "", kEnd } } },
        { "a\rb\r\nc\n\n\n", { { "a", 0 }, { "b", 0 }, { "c", 0 }, { "", kEnd } } },
        { "x  \n", { { "x  ", 0 }, { "", kEnd } } },               // trailing spaces stay
        { "\t  one two\n", { { "one two", 0 }, { "", kEnd } } },   // leading ones go
        { "\xE9t\xE9\n\xA0z\n", { { "\xE9t\xE9", 0 }, { "\xA0z", 0 }, { "", kEnd } } },
        { std::string("\0\x01\x1Fz", 4), { { "z", kEnd } } },
        { std::string("a\0b\nc", 5), { { std::string("a\0b", 3), 0 }, { "c", kEnd } } },
    };
    for (const auto& c : cases) {
        UtilStr text;
        // The length is passed along because two of the cases contain a zero byte.
        text.Assign(c.text.data(), (long) c.text.size());
        BFIStream stream;
        stream.Tie(text);
        EXPECT_EQ(ReadAll(stream), c.want) << "text \"" << c.text << "\"";
    }
}

TEST(BFIStreamLines, NeverTied)
{
    BFIStream stream;
    UtilStr line("junk");
    EXPECT_EQ(stream.Readln(&line), kBFErrNotOpen);
    EXPECT_EQ(line.Length(), 0);
    EXPECT_EQ(stream.Readln(nullptr), kBFErrNotOpen);
}

TEST(BFIStreamLines, NullLineStillAdvances)
{
    BFIStream stream;
    // The temporary string is gone after this statement, so the reads below also rely on the
    // stream holding on to the text.
    stream.Tie(UtilStr("first\nsecond\n"));
    EXPECT_EQ(stream.Readln(nullptr), 0);
    UtilStr line;
    EXPECT_EQ(stream.Readln(&line), 0);
    EXPECT_STREQ(line.CStr(), "second");
}

TEST(BFIStreamLines, TyingAgainStartsOver)
{
    BFIStream stream;
    UtilStr text("one\n");
    stream.Tie(text);
    UtilStr line;
    EXPECT_EQ(stream.Readln(&line), 0);
    EXPECT_EQ(stream.Readln(&line), kEnd);
    stream.Tie(text);
    EXPECT_EQ(stream.Readln(&line), 0);
    EXPECT_STREQ(line.CStr(), "one");
}

TEST(BFIStreamLines, KeepsItsSourceAlive)
{
    BFIStream stream;
    {
        UtilStr text("kept\nalive\n");
        stream.Tie(text);
    }
    UtilStr line;
    EXPECT_EQ(stream.Readln(&line), 0);
    EXPECT_STREQ(line.CStr(), "kept");
    EXPECT_EQ(stream.Readln(&line), 0);
    EXPECT_STREQ(line.CStr(), "alive");
}

// Exposes the scanner and refills the buffer from a list of chunks.
class ChunkStream : public BFIStream {
public:
    explicit ChunkStream(std::vector<std::string> inChunks) : mChunks(std::move(inChunks)) {}

    long Scan(const char** outText, bool inStopAtSpace) { return Read_Private(outText, inStopAtSpace); }
    int Refills() const { return mRefills; }

protected:
    // Points the reader's buffer at the next chunk and rewinds mPos; once the chunks are used up,
    // the base class ends the stream. The buffer is the chunk's own storage, so mChunks must stay
    // unchanged while reading goes on.
    void OnEndOfStream() override
    {
        if (mNext >= mChunks.size()) {
            BFIStream::OnEndOfStream();
            return;
        }
        mRefills++;
        const std::string& chunk = mChunks[mNext++];
        mBufPtr = chunk.data();
        mBufLen = (long) chunk.size();
        mPos = 0;
    }

private:
    std::vector<std::string> mChunks;
    size_t mNext = 0;
    int mRefills = 0;
};

TEST(BFIStreamRefill, LinesAcrossBuffers)
{
    // Text and line ends are split between buffers here. In the first case "ab" has no line end,
    // so the reader must join it with the "c" of the next chunk to give "abc". An empty chunk is
    // no end either: the reader has to ask again.
    struct { std::vector<std::string> chunks; std::vector<Line> want; } cases[] = {
        { { "ab", "c\nd", "e\n" }, { { "abc", 0 }, { "de", 0 }, { "", kEnd } } },
        { { "  ", "\n x\n" }, { { "x", 0 }, { "", kEnd } } },
        { { "ab", "\r\ncd" }, { { "ab", 0 }, { "cd", kEnd } } },
        { { "a", "", "b", "c" }, { { "abc", kEnd } } },
        { { "", "", "z\n" }, { { "z", 0 }, { "", kEnd } } },
    };
    for (const auto& c : cases) {
        ChunkStream stream(c.chunks);
        // The stream has to be tied before reading, since an untied one answers kBFErrNotOpen.
        stream.Tie(UtilStr(""));
        EXPECT_EQ(ReadAll(stream), c.want) << c.chunks.size() << " chunks, first \"" << c.chunks[0] << "\"";
    }
}

TEST(BFIStreamRefill, LinesInsideTheBufferAreNotCopied)
{
    UtilStr text("  alpha\nbeta gamma\n");
    ChunkStream stream({});
    stream.Tie(text);
    const char* line = nullptr;
    EXPECT_EQ(stream.Scan(&line, false), 5);
    // The result points into the tied text itself: "alpha" starts at offset 2, after the two
    // spaces, and "beta gamma" at 2 + 5 + 1 = 8.
    EXPECT_EQ(line, text.CStr() + 2);
    EXPECT_EQ(stream.Scan(&line, false), 10);
    EXPECT_EQ(line, text.CStr() + 8);
    EXPECT_EQ(stream.Scan(&line, false), 0);
    EXPECT_EQ(stream.Status(), kEnd);
}

TEST(BFIStreamRefill, Tokens)
{
    UtilStr text("foo bar\tbaz\r\n  qux");
    ChunkStream stream({});
    stream.Tie(text);
    std::vector<std::string> tokens;
    const char* token = nullptr;
    long len;
    // The loop goes by length, not status, because the last text of a stream can come together
    // with the end status and "qux" must still be collected.
    while ((len = stream.Scan(&token, true)) > 0)
        tokens.push_back(std::string(token, len));
    std::vector<std::string> want = { "foo", "bar", "baz", "qux" };
    EXPECT_EQ(tokens, want);
    EXPECT_EQ(stream.Status(), kEnd);
}

}  // namespace
