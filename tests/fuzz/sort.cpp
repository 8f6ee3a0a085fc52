// The heap sort against std::stable_sort by the order it states (every element belongs
// before or with the ones after it; equal ones in any order): elements of every size,
// at aligned and unaligned addresses, with a comparator that also checks it is only
// ever handed whole elements of the array. Then sorted integer lists, and bf_swap and
// bf_bzero on exact blocks.
#include <algorithm>

#include "BF.h"
#include "BFIntList.h"
#include "FuzzSupport.h"

namespace {

struct SortContext {
    const char* base;
    long num;
    long size;
    bool twoByteKey;
    bool descending;
};

long KeyOf(const char* inElem, const SortContext& inCtx) {
    long key = (unsigned char) inElem[0];
    if (inCtx.twoByteKey && inCtx.size > 1)
        key = key << 8 | (unsigned char) inElem[1];
    return key;
}

int CompareElements(const void* inFirst, const void* inSecond, void* inParam) {
    const SortContext& ctx = *(const SortContext*) inParam;
    for (const void* p : {inFirst, inSecond}) {
        long offset = (long) ((const char*) p - ctx.base);
        FUZZ_CHECK(offset >= 0 && offset < ctx.num * ctx.size && offset % ctx.size == 0);
    }
    long a = KeyOf((const char*) inFirst, ctx), b = KeyOf((const char*) inSecond, ctx);
    // Positive when the first belongs before the second.
    return (int) (ctx.descending ? a - b : b - a);
}

void CheckSort(FuzzBytes& ioIn) {
    const long kSizes[] = {1, 2, 3, 4, 5, 7, 8, 12, 16};
    long size = kSizes[ioIn.Byte() % 9];
    long offset = ioIn.Byte() % 4;
    uint8_t keyFlags = ioIn.Byte();
    std::string bytes = ioIn.Take((ioIn.Byte() % 129) * size);
    long num = (long) bytes.size() / size;
    bytes.resize(num * size);

    // Guard bytes in front of an unaligned array must stay as they are.
    std::unique_ptr<char[]> block(new char[offset + bytes.size() + 1]);
    std::memset(block.get(), 0x5A, offset);
    char* base = block.get() + offset;
    std::memcpy(base, bytes.data(), bytes.size());
    SortContext ctx = {base, num, size, (keyFlags & 1) != 0, (keyFlags & 2) != 0};

    std::vector<std::string> elems;
    for (long k = 0; k < num; k++)
        elems.push_back(bytes.substr(k * size, size));
    std::vector<std::string> want = elems;
    std::stable_sort(want.begin(), want.end(), [&](const std::string& a, const std::string& b) {
        long ka = KeyOf(a.data(), ctx), kb = KeyOf(b.data(), ctx);
        return ctx.descending ? ka > kb : ka < kb;
    });

    bf_qsort(base, num, size, CompareElements, &ctx);

    for (long k = 0; k < offset; k++)
        FUZZ_CHECK(block[k] == 0x5A);
    std::vector<std::string> got;
    for (long k = 0; k < num; k++)
        got.push_back(std::string(base + k * size, size));
    for (long k = 0; k < num; k++)
        FUZZ_CHECK(KeyOf(got[k].data(), ctx) == KeyOf(want[k].data(), ctx));
    // The same elements, each moved whole.
    std::sort(got.begin(), got.end());
    std::sort(elems.begin(), elems.end());
    FUZZ_CHECK(got == elems);
}

// A sorted BFIntList of small numbers (their differences fit in 32 bits).
void CheckSortedList(FuzzBytes& ioIn) {
    int count = ioIn.Byte() % 64;
    BFIntList sorted(bf_Sorted);
    BFIntList later(bf_OrderImportant);
    std::vector<long> model;
    for (int k = 0; k < count; k++) {
        long v = (int16_t) ioIn.Unit();
        long before = (long) (std::lower_bound(model.begin(), model.end(), v) - model.begin());
        // A newcomer goes in front of the values equal to it.
        FUZZ_CHECK(sorted.Add(v) == before + 1);
        model.insert(model.begin() + before, v);
        later.Add(v);
    }
    later.SetListOrdering(bf_Sorted);
    FUZZ_CHECK(sorted.Count() == (int) model.size() && later.Count() == (int) model.size());
    for (size_t k = 0; k < model.size(); k++) {
        FUZZ_CHECK(sorted.Fetch((int) k + 1) == model[k]);
        FUZZ_CHECK(later.Fetch((int) k + 1) == model[k]);
    }
    for (int probe = 0; probe < 4; probe++) {
        long v = (int16_t) ioIn.Unit();
        auto first = std::lower_bound(model.begin(), model.end(), v);
        int want = (first != model.end() && *first == v) ? (int) (first - model.begin()) + 1 : 0;
        FUZZ_CHECK(sorted.FindIndexOf(v) == want);
    }
}

void CheckSwapAndZero(FuzzBytes& ioIn) {
    std::string bytes = ioIn.Take(64);
    long n = (long) bytes.size();
    if (n == 0)
        return;
    long a = ioIn.Byte() % n, b = ioIn.Byte() % n;
    long len = std::min<long>(ioIn.Byte() % (n + 1), n - std::max(a, b));
    if (a + len > b && b + len > a)
        len = std::abs(a - b);  // the two blocks must not overlap
    ExactCopy buf(bytes);
    std::string want = bytes;
    std::swap_ranges(want.begin() + a, want.begin() + a + len, want.begin() + b);
    bf_swap(buf.Get() + a, buf.Get() + b, len);
    FUZZ_CHECK(std::string(buf.Get(), n) == want);

    long from = ioIn.Byte() % n;
    long zeros = ioIn.Byte() % (n - from + 1);
    std::fill(want.begin() + from, want.begin() + from + zeros, '\0');
    bf_bzero(buf.Get() + from, zeros);
    FUZZ_CHECK(std::string(buf.Get(), n) == want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize) {
    FuzzBytes in(inData, inSize);
    CheckSort(in);
    CheckSortedList(in);
    CheckSwapAndZero(in);
    return 0;
}
