// UtilStr edit sequences against a std::string model: four strings, edited by a script
// read from the fuzzer's bytes (assign, append, insert, replace, delete, cut, clear,
// numbers, formatted text, text taken from a string's own buffer, text the string does
// not own), copied into each other so that they share blocks and then change; searches
// and comparisons checked on the way. After every step each string must hold its model's
// bytes with a terminator after them, and each block must count exactly the strings
// that use it.
#include <algorithm>
#include <map>

#include "FuzzSupport.h"
#include "TextOf.h"

namespace {

// Slot bytes are reduced modulo this, so source and target of a copy are often the same string or
// share a block.
const int kSlots = 4;
// Keeps the scripts' strings small enough to check in full after every step.
const size_t kMaxModelLen = 1 << 14;

// The cast through signed char makes bytes from 0x80 up negative, so 0xE9 is -23 and sorts before
// "A". Folding goes to upper case, which decides the order against "_" (95): "a" sorts after it as
// 97 but before it when folded to 65.
int Fold(char inByte, bool inCaseSensitive) {
    int c = (signed char) inByte;
    return (!inCaseSensitive && c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// ASCII only: bytes from 0x80 up separate words, and so does zero, which ModelContains uses as the
// byte before its start.
bool IsWordByte(char inByte) {
    return (inByte >= 'a' && inByte <= 'z') || (inByte >= 'A' && inByte <= 'Z') ||
           (inByte >= '0' && inByte <= '9') || inByte == '_';
}

// Gives the difference itself and not only its sign, since the checks compare exact values.
int ModelCompare(const std::string& inA, const std::string& inB, bool inCaseSensitive) {
    size_t common = std::min(inA.size(), inB.size());
    for (size_t i = 0; i < common; i++) {
        int a = Fold(inA[i], inCaseSensitive), b = Fold(inB[i], inCaseSensitive);
        if (a != b)
            return a - b;
    }
    // With an equal common part the longer text is greater: "ab" against "abcd" gives -2. The
    // sizes are cast first because an unsigned difference would wrap.
    return (int) inA.size() - (int) inB.size();
}

// An empty pattern matches nothing.
int ModelContains(const std::string& inPattern, long inStart, bool inCaseSensitive,
                  const std::string& inText, bool inWholeWord) {
    if (inStart < 0)
        inStart = 0;
    if (inPattern.empty())
        return 0;
    // Adding on the left avoids the wrap that inText.size() - inPattern.size() would have for a
    // pattern longer than the text. A start past the end simply skips the loop.
    for (size_t i = (size_t) inStart; i + inPattern.size() <= inText.size(); i++) {
        if (ModelCompare(inText.substr(i, inPattern.size()), inPattern, inCaseSensitive) != 0)
            continue;
        if (inWholeWord) {
            // The start counts as a word boundary, whatever stands before it. "cat" in "xcat" is
            // found at 2 when the search starts at 1, but rejected when it starts at 0, because
            // then the "x" is seen.
            char before = i == (size_t) inStart ? 0 : inText[i - 1];
            size_t after = i + inPattern.size();
            if (IsWordByte(before) || (after < inText.size() && IsWordByte(inText[after])))
                continue;
        }
        // Positions are returned counting from 1, leaving 0 for not found.
        return (int) i + 1;
    }
    return 0;
}

// Unlike in ModelContains, an empty pattern matches here, even in an empty text.
bool ModelStartsWith(const std::string& inPrefix, bool inCaseSensitive, const std::string& inText) {
    return inText.size() >= inPrefix.size() &&
           ModelCompare(inText.substr(0, inPrefix.size()), inPrefix, inCaseSensitive) == 0;
}

// inPos counts from 0 and its own byte is not looked at, while the result counts from 1. In
// "abca", looking for "a" from 3 gives 1 and from 4 gives 4; a position of 0 or less gives 0.
int ModelFindPrev(const std::string& inText, long inPos, char inChar) {
    for (long i = std::min(inPos, (long) inText.size()) - 1; i >= 0; i--)
        if (inText[i] == inChar)
            return (int) i + 1;
    return 0;
}

// Plays the script on pairs of a real string and its model with the same index. Step makes one
// edit on both sides, and CheckAll then compares all pairs, so an edit that leaks into another
// string sharing the block is noticed at once.
class Script {
public:
    Script(const uint8_t* inData, size_t inSize) : mIn(inData, inSize) {}

    void Run() {
        while (!mIn.Empty()) {
            Step();
            CheckAll();
        }
    }

private:
    int Slot() { return mIn.Byte() % kSlots; }
    // An offset or count around the string's length, now and then out of range.
    long Around(long inLen) {
        uint8_t b = mIn.Byte();
        // For a length of 10, byte 25 gives 3, byte 252 gives 12 and byte 255 gives -1. Bytes 250
        // to 254 also reach the end of texts longer than 249 bytes, which the remainder below
        // cannot.
        if (b >= 250)
            return b == 255 ? -1 : inLen + (b - 250);
        // The + 1 lets the result be the length itself, the position just past the last byte.
        return inLen > 0 ? b % (inLen + 1) : 0;
    }
    // Up to 23 bytes, zero bytes included, so users of terminated text must cut it at the first
    // zero themselves.
    std::string Text() { return mIn.Take(mIn.Byte() % 24); }

    // An edit that would grow the text too far is left before either side is touched, so string
    // and model stay in step; the script bytes it read are still used up.
    void Step() {
        int i = Slot();
        StrProbe& s = mStr[i];
        std::string& m = mModel[i];
        // The cases with two labels come up twice as often, and the remainder 20 goes to the
        // default case.
        switch (mIn.Byte() % 21) {
            case 0: {  // assign counted text
                std::string t = Text();
                ExactCopy c(t);
                // The source block is gone before CheckAll runs, so the string must have taken its
                // own copy of the bytes.
                s.Assign(c.Get(), c.Length());
                m = t;
                break;
            }
            case 1: {  // append counted text
                std::string t = Text();
                ExactCopy c(t);
                if (!Fits(m.size() + t.size()))
                    break;
                s.Append(c.Get(), c.Length());
                m += t;
                break;
            }
            case 2: {  // assign or append terminated text
                bool append = mIn.Flag();
                std::string t = Text();
                ExactCopy c(t, true);
                // Without a zero byte find gives npos, and substr then keeps the whole text.
                std::string used = t.substr(0, t.find('\0'));
                if (append && !Fits(m.size() + used.size()))
                    break;
                if (append)
                    s.Append(c.Get());
                else
                    s.Assign(c.Get());
                m = append ? m + used : used;
                break;
            }
            case 3: {  // one byte
                char c = (char) mIn.Byte();
                if (!Fits(m.size() + 1))
                    break;
                s.AppendChar(c);
                m += c;
                break;
            }
            case 4: {  // a number
                // Read in a statement of its own: two reads within one expression could happen in
                // either order.
                uint64_t high = mIn.Word();
                long long n = (long long) (high << 32 | mIn.Word());
                if (mIn.Flag()) {
                    s.AssignInt(n);
                    m = std::to_string(n);
                } else if (Fits(m.size() + 20)) {
                    // 20 is the longest a 64-bit number gets in decimal, as in
                    // -9223372036854775808.
                    s.AppendInt(n);
                    m += std::to_string(n);
                }
                break;
            }
            case 5:
            case 6: {  // replace (insert when the count is 0) with counted text
                long off = Around((long) m.size()), count = Around((long) m.size());
                std::string t = Text();
                ExactCopy c(t);
                if (!Fits(m.size() + t.size()))
                    break;
                long oldLen = (long) m.size();
                // Replace returns the change in length after offset and count are brought in
                // range: 5 bytes replaced by 2 give -3.
                int got = s.Replace(off, count, c.Get(), c.Length());
                ModelReplace(m, off, count, t);
                FUZZ_CHECK(got == (long) m.size() - oldLen);
                break;
            }
            case 7: {  // delete
                long off = Around((long) m.size()), count = Around((long) m.size());
                long oldLen = (long) m.size();
                // No source and a length of 0 only deletes; case 19 passes no source with a
                // positive length to reserve bytes instead.
                int got = s.Replace(off, count, nullptr, 0);
                ModelReplace(m, off, count, "");
                FUZZ_CHECK(got == (long) m.size() - oldLen);
                break;
            }
            case 8: {  // replace with text from a string's own buffer, maybe this one
                int from = Slot();
                long soff = Around((long) mModel[from].size());
                long slen = Around((long) mModel[from].size());
                // Must come before the pointer is formed, so that soff and slen stay inside the
                // source buffer.
                ClampPiece(mModel[from], soff, slen);
                // Copied out before the edit, because the source model may be m itself.
                std::string t = mModel[from].substr(soff, slen);
                const char* src = mStr[from].CStr() + soff;
                long off = Around((long) m.size()), count = Around((long) m.size());
                if (!Fits(m.size() + t.size()))
                    break;
                long oldLen = (long) m.size();
                // src may point into the very buffer being edited, or into a block that s shares
                // with another slot.
                int got = s.Replace(off, count, src, slen);
                ModelReplace(m, off, count, t);
                FUZZ_CHECK(got == (long) m.size() - oldLen);
                break;
            }
            case 9: {  // append or assign text from a string's own buffer
                int from = Slot();
                long soff = Around((long) mModel[from].size());
                long slen = Around((long) mModel[from].size());
                ClampPiece(mModel[from], soff, slen);
                std::string t = mModel[from].substr(soff, slen);
                bool append = mIn.Flag();
                if (append && !Fits(m.size() + t.size()))
                    break;
                if (append)
                    s.Append(mStr[from].CStr() + soff, slen);
                else
                    s.Assign(mStr[from].CStr() + soff, slen);
                m = append ? m + t : t;
                break;
            }
            case 10: {  // cut the end
                long count = Around((long) m.size());
                // TruncR returns how much of the count was left over: cutting 8 from 5 bytes gives
                // 3. An empty text or a count of 0 or less gives 0.
                int got = s.TruncR(count);
                long want = 0;
                if (count > 0 && !m.empty()) {
                    if (count >= (long) m.size()) {
                        want = count - (long) m.size();
                        m.clear();
                    } else {
                        m.resize(m.size() - count);
                    }
                }
                FUZZ_CHECK(got == want);
                break;
            }
            case 11: {  // clear, keeping room or not
                long keep = (long) mIn.Byte() * (mIn.Flag() ? 1 : 300);
                const void* block = s.Block();
                // Worked out before Clear, which may change all of these. The block is expected to
                // stay only if no other string uses it, it has more than enough room, and the
                // excess is under 100000 bytes.
                bool kept = keep > 0 && block && s.Refs() == 1 && keep + 1 < s.Capacity() &&
                            s.Capacity() - keep < 100000;
                s.Clear(keep);
                m.clear();
                if (kept)
                    FUZZ_CHECK(s.Block() == block);
                if (keep > 0)
                    FUZZ_CHECK(s.Capacity() > keep);
                else
                    FUZZ_CHECK(s.Block() == nullptr);
                break;
            }
            case 12:
            case 13: {  // copy: the two share a block until one of them changes
                int to = Slot();
                if (mIn.Flag()) {
                    mStr[to].Assign(s);
                } else {
                    // The temporary is gone by the time CheckAll counts the users, so its share of
                    // the block must have been given back.
                    UtilStr temp(s);
                    mStr[to].Assign(temp);
                }
                mModel[to] = m;
                if (to != i && s.Block())
                    FUZZ_CHECK(mStr[to].Block() == s.Block());
                break;
            }
            case 14: {  // text the string does not own
                std::string t = Text();
                // Kept until the script ends, since other slots may have been assigned this string
                // and still point at the same text.
                mUnowned.emplace_back(new ExactCopy(t, true));
                s.WrapUnowned(mUnowned.back()->Get(), mUnowned.back()->Length());
                m = t;
                break;
            }
            case 15: {  // formatted text
                std::string t = Text();
                std::string used = t.substr(0, t.find('\0'));
                int n = (int) (int32_t) mIn.Word();
                // 12 covers the "|" and the longest int, -2147483648, with its 11 characters.
                if (!Fits(m.size() + used.size() + 12))
                    break;
                s.AppendFormat("%s|%d", used.c_str(), n);
                m += used + "|" + std::to_string(n);
                break;
            }
            case 16:
                Search(i);
                break;
            case 17: {  // copy out
                long max = Around((long) m.size() + 1);
                // At least one byte, so that the marker in out[0] can show that nothing was
                // written for a size of 0 or less.
                std::unique_ptr<char[]> out(new char[max > 0 ? max : 1]);
                out[0] = 0x5A;
                s.CopyTo(out.get(), max);
                if (max <= 0) {
                    FUZZ_CHECK(out[0] == 0x5A);
                } else {
                    // The terminator counts as part of the text. For "abc" a size of 2 gives "ab"
                    // unterminated, 4 gives all with the zero, and with 10 only the first 4 bytes
                    // are compared.
                    long n = std::min(max, (long) m.size() + 1);
                    std::string want = m + '\0';
                    FUZZ_CHECK(std::memcmp(out.get(), want.data(), n) == 0);
                }
                break;
            }
            case 18: {  // compare with another string and with itself
                int j = Slot();
                bool cs = mIn.Flag();
                FUZZ_CHECK(UtilStr::compare(s.CStr(), s.Length(), mStr[j].CStr(), mStr[j].Length(),
                                            cs) == ModelCompare(m, mModel[j], cs));
                // The operands are the other way round here: CompareTo gives the argument relative
                // to s. With "a" in s and "c" in the other, compare gives -2 and CompareTo 2.
                FUZZ_CHECK(s.CompareTo(&mStr[j], cs) == ModelCompare(mModel[j], m, cs));
                // Texts equal without regard to case must hash alike; unequal ones may collide, so
                // that is not checked.
                if (ModelCompare(m, mModel[j], false) == 0)
                    FUZZ_CHECK(s.HashCode(false) == mStr[j].HashCode(false));
                break;
            }
            case 19: {  // bytes reserved unwritten (append or replace), then filled in
                std::string t = Text();
                long n = (long) t.size();
                if (n == 0 || !Fits(m.size() + t.size()))
                    break;
                long off = (long) m.size(), count = 0;
                if (mIn.Flag()) {
                    s.Append(nullptr, n);
                } else {
                    off = Around((long) m.size());
                    count = Around((long) m.size());
                    s.Replace(off, count, nullptr, n);
                }
                // Where the reserved bytes went: the offset brought inside the old text.
                long at = std::max(0L, std::min(off, (long) m.size()));
                // Has to follow the line that sets the position, which is clamped to the old
                // length. Until the Replace below fills them, the reserved bytes have no known
                // value, so nothing is compared in between.
                ModelReplace(m, off, count, t);
                ExactCopy c(t);
                // n bytes replace n bytes, so the length change must be 0.
                FUZZ_CHECK(s.Replace(at, n, c.Get(), n) == 0);
                break;
            }
            default: {  // a copy that changes and goes away leaves the original alone
                UtilStr temp(s);
                std::string t = Text();
                temp.Append(t.data(), (long) t.size());
                temp.Replace(0, 1, "#", 1);
                std::string want = m + t;
                // An empty text has no first byte to replace, so the "#" is inserted: "abc"
                // becomes "#bc", "" becomes "#".
                want.replace(0, want.empty() ? 0 : 1, "#");
                FUZZ_CHECK(TextOf(temp) == want);
                break;
            }
        }
    }

    void Search(int inSlot) {
        const std::string& m = mModel[inSlot];
        const StrProbe& s = mStr[inSlot];
        bool cs = mIn.Flag(), whole = mIn.Flag();
        // A pattern taken from the text (so that it is found), or from the script.
        std::string pattern;
        if (mIn.Flag() && !m.empty()) {
            long off = Around((long) m.size()), len = mIn.Byte() % 8;
            // May shorten the pattern to nothing, for example at the end of the text, which also
            // exercises the empty pattern.
            ClampPiece(m, off, len);
            pattern = m.substr(off, len);
        } else {
            pattern = Text();
        }
        long start = Around((long) m.size());
        ExactCopy p(pattern);
        FUZZ_CHECK(UtilStr::contains(p.Get(), p.Length(), start, cs, s.CStr(), s.Length(), whole) ==
                   ModelContains(pattern, start, cs, m, whole));

        // StartsWith takes no length for its prefix, so the prefix ends at its first zero byte.
        std::string prefix = pattern.substr(0, pattern.find('\0'));
        ExactCopy pz(prefix, true);
        FUZZ_CHECK(UtilStr::StartsWith(pz.Get(), cs, s.CStr(), s.Length()) ==
                   ModelStartsWith(prefix, cs, m));
        // A length of -1 means the text is terminated, so only the part before its first zero byte
        // counts.
        FUZZ_CHECK(UtilStr::StartsWith(pz.Get(), cs, s.CStr(), -1) ==
                   ModelStartsWith(prefix, cs, m.substr(0, m.find('\0'))));

        char c = (char) mIn.Byte();
        long pos = Around((long) m.size());
        FUZZ_CHECK(s.FindPrevInstanceOf(pos, c) == ModelFindPrev(m, pos, c));
    }

    static void ModelReplace(std::string& ioText, long inOff, long inCount, const std::string& inNew) {
        long len = (long) ioText.size();
        // The offset comes first because the limit for the count depends on it. In 10 bytes,
        // offset 7 with count 9 becomes 7 and 3, and offset 12 with count 4 becomes 10 and 0, an
        // append.
        inOff = std::max(0L, std::min(inOff, len));
        inCount = std::max(0L, std::min(inCount, len - inOff));
        ioText.replace(inOff, inCount, inNew);
    }

    // A piece of inText at inOff of inLen bytes, both brought inside the text.
    static void ClampPiece(const std::string& inText, long& ioOff, long& ioLen) {
        long len = (long) inText.size();
        ioOff = std::max(0L, std::min(ioOff, len));
        ioLen = std::max(0L, std::min(ioLen, len - ioOff));
    }

    // Callers pass old length plus new text without taking off what a replace removes, so the
    // limit holds whatever the count is.
    static bool Fits(size_t inLen) { return inLen <= kMaxModelLen; }

    void CheckAll() {
        // Needs two passes: the first counts the slots on each block, and only then can the counts
        // be compared. In one pass, the first of two sharing slots would be seen as the sole user.
        std::map<const void*, long> users;
        for (int i = 0; i < kSlots; i++) {
            const StrProbe& s = mStr[i];
            FUZZ_CHECK(TextOf(s) == mModel[i]);
            FUZZ_CHECK(s.CStr()[s.Length()] == 0);
            // A string may have no block, as after Clear(0), yet its text and terminator are
            // checked all the same.
            if (s.Block()) {
                FUZZ_CHECK(s.Length() + 1 <= s.Capacity());
                users[s.Block()]++;
            }
        }
        for (int i = 0; i < kSlots; i++)
            if (mStr[i].Block())
                FUZZ_CHECK(mStr[i].Refs() == users[mStr[i].Block()]);
    }

    FuzzBytes mIn;
    // Declared first, destroyed last: the strings may point into these.
    std::vector<std::unique_ptr<ExactCopy>> mUnowned;
    StrProbe mStr[kSlots];
    std::string mModel[kSlots];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize) {
    // A new script for each input, so no string or block carries over to the next.
    Script script(inData, inSize);
    script.Run();
    return 0;
}
