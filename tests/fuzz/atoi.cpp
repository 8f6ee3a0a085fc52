// bf_atoi over any bytes, counted and terminated, against the rules written out again.
#include "AtoiModel.h"
#include "BF.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* inData, size_t inSize) {
    FuzzBytes in(inData, inSize);
    std::string text = in.Rest();

    // Counted: exactly the given bytes, zero bytes included, nothing after them.
    ExactCopy counted(text);
    FUZZ_CHECK(bf_atoi(counted.Get(), counted.Length()) == ModelAtoi(text, true));

    // Terminated: the text ends at its first zero byte.
    ExactCopy terminated(text, true);
    FUZZ_CHECK(bf_atoi(terminated.Get(), -1) == ModelAtoi(text.substr(0, text.find('\0')), false));

    // A length shorter than the bytes at hand: nothing after it counts.
    for (size_t cut : {text.size() / 2, text.size() > 0 ? text.size() - 1 : 0}) {
        ExactCopy head(text.substr(0, cut));
        FUZZ_CHECK(bf_atoi(head.Get(), head.Length()) == ModelAtoi(text.substr(0, cut), true));
    }
    return 0;
}
