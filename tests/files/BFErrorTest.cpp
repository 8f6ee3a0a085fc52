// The framework's error codes and the translation of foreign codes, domain by domain.
#include "BFError.h"

#include <gtest/gtest.h>

namespace {

// Pins the numeric values of the named error constants and the results of BFError::TranslateErr.
// Each table row holds a code, a domain number and the expected result; CheckTable sends a table
// through the translator, and the translation tests differ just in the table they hand it. In
// domains 0, 3 and 4 zero stays zero and a code without an entry gives -55013, while in domains 1,
// 2 and 5 even zero gives -55013.
struct TranslateCase {
    long code;
    // A plain int, so that a row can also hold a number that is no domain; CheckTable casts it to
    // the enumeration.
    int domain;
    long want;
};

const TranslateCase kWindowsCases[] = {
    { 0, 0, 0 },
    { 2, 0, -55027 },     // file not found
    { 12, 0, -55027 },    // invalid access
    { 3, 0, -55040 },     // path not found: told apart from a missing file
    { 5, 0, -55049 },
    { 8, 0, -55017 },
    { 9, 0, -55047 },
    { 20, 0, -55047 },
    { 21, 0, -55047 },
    { 14, 0, -55050 },
    { 18, 0, -55050 },
    { 39, 0, -55050 },
    { 19, 0, -55059 },
    { 52, 0, -55045 },
    { 120, 0, -55012 },
    { 123, 0, -55051 },
    { 145, 0, -55058 },
    // Neighbours and strays without an entry.
    { 1, 0, -55013 },
    { 4, 0, -55013 },
    { 32, 0, -55013 },    // sharing violation
    { 122, 0, -55013 },
    { 146, 0, -55013 },
    { -1, 0, -55013 },
};

// Code 2 gives -55027 in domain 0 but -55013 here, so the row for it shows that one domain's
// entries do not leak into another.
const TranslateCase kServiceDiscoveryCases[] = {
    { 0, 3, 0 },
    { -65553, 3, -55134 },
    { -65548, 3, -55150 },
    { -65547, 3, -55155 },
    { -65544, 3, -55012 },
    { -65543, 3, -55011 },
    { -65540, 3, -55011 },
    { -65538, 3, -55153 },
    { -65537, 3, -55013 },  // unknown
    { -65539, 3, -55013 },  // no memory
    { -65541, 3, -55013 },
    { 2, 3, -55013 },
};

// Codes 9, 12, 31 and 34 lie right beside listed ones and still give -55013, so matching by range
// instead of by exact code would fail here.
const TranslateCase kSmallCodeCases[] = {
    { 0, 4, 0 },
    { 1, 4, -55013 },
    { 2, 4, -55039 },
    { 3, 4, -55021 },
    { 4, 4, -55044 },
    { 33, 4, -55044 },
    { 5, 4, -55011 },
    { 10, 4, -55011 },
    { 11, 4, -55011 },
    { 6, 4, -55034 },
    { 7, 4, -55017 },
    { 8, 4, -55029 },
    { 32, 4, -55029 },
    { 9, 4, -55013 },
    { 12, 4, -55013 },
    { 31, 4, -55013 },
    { 34, 4, -55013 },
    { -1, 4, -55013 },
};

// Domains without a table, and values that are no domain at all.
const TranslateCase kNoTableCases[] = {
    { 0, 1, -55013 },
    { 2, 1, -55013 },
    { 0, 2, -55013 },
    { -65553, 2, -55013 },
    { 0, 5, -55013 },
    { 5, 9, -55013 },
    { 2, 255, -55013 },
};

void CheckTable(const TranslateCase* inCases, size_t inCount)
{
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong row with its
    // code and domain.
    for (size_t i = 0; i < inCount; i++) {
        const TranslateCase& c = inCases[i];
        EXPECT_EQ(BFError::TranslateErr(c.code, (BFErrorDomain) c.domain), c.want)
            << "code " << c.code << " domain " << c.domain;
    }
}

TEST(BFErrorTranslate, WindowsCodes)
{
    // The count has to be taken here, where the array type is still known; inside CheckTable the
    // parameter is just a pointer.
    CheckTable(kWindowsCases, sizeof(kWindowsCases) / sizeof(kWindowsCases[0]));
}

TEST(BFErrorTranslate, ServiceDiscoveryCodes)
{
    CheckTable(kServiceDiscoveryCases, sizeof(kServiceDiscoveryCases) / sizeof(kServiceDiscoveryCases[0]));
}

TEST(BFErrorTranslate, SmallCodes)
{
    CheckTable(kSmallCodeCases, sizeof(kSmallCodeCases) / sizeof(kSmallCodeCases[0]));
}

TEST(BFErrorTranslate, DomainsWithoutTable)
{
    CheckTable(kNoTableCases, sizeof(kNoTableCases) / sizeof(kNoTableCases[0]));
}

TEST(BFErrorConstants, ValuesOfTheNamedCodes)
{
    // The translation tables state literal numbers, not these constants, so a constant whose value
    // moves has to be caught here.
    struct { long constant; long want; } cases[] = {
        { kBFErrFailed, -55010 },        { kBFErrBadParam, -55011 },
        { kBFErrUnsupported, -55012 },   { kBFErrUnknown, -55013 },
        { kBFErrNoMemory, -55017 },      { kBFErrInProgress, -55018 },
        { kBFErrNotOpen, -55021 },       { kBFErrAborted, -55022 },
        { kBFErrFileNotFound, -55027 },  { kBFErrNotAvailable, -55034 },
        { kBFErrFolderNotFound, -55040 }, { kBFErrDuplicate, -55045 },
        { kBFErrBadPosition, -55046 },   { kBFErrIOError, -55047 },
        { kBFErrAccessDenied, -55049 },  { kBFErrDiskFull, -55050 },
        { kBFErrBadName, -55051 },       { kBFErrFolderNotEmpty, -55058 },
        { kBFErrWriteProtected, -55059 }, { kBFErrTruncated, -55070 },
        { kBFErrTooBig, -55071 },        { kBFErrPartialRead, -55072 },
        { kBFErrEndOfStream, -55073 },   { kBFErrNoCoverArt, -55104 },
        { kBFErrRefused, -55134 },       { kBFErrNameConflict, -55150 },
        { kBFErrNoSuchName, -55153 },    { kBFErrAlreadyRegistered, -55155 },
    };
    // No message is needed: the expected values are all different, so the number in a failure
    // identifies the row.
    for (const auto& c : cases)
        EXPECT_EQ(c.constant, c.want);
}

}  // namespace
