// Framework error codes and the translation of foreign codes into them.
// Every operation that can fail returns one of these (0 is success); callers of
// Windows functions translate GetLastError() on the spot with BFError::TranslateErr.
#pragma once

enum : long {
    kBFErrFailed            = -55010,
    kBFErrBadParam          = -55011,
    kBFErrUnsupported       = -55012,
    kBFErrUnknown           = -55013,
    kBFErrNoMemory          = -55017,
    kBFErrInProgress        = -55018,
    kBFErrNotOpen           = -55021,
    kBFErrAborted           = -55022,
    kBFErrFileNotFound      = -55027,
    kBFErrNotAvailable      = -55034,
    kBFErrFolderNotFound    = -55040,
    kBFErrDuplicate         = -55045,
    kBFErrBadPosition       = -55046,
    kBFErrIOError           = -55047,
    kBFErrAccessDenied      = -55049,
    kBFErrDiskFull          = -55050,
    kBFErrBadName           = -55051,
    kBFErrFolderNotEmpty    = -55058,
    kBFErrWriteProtected    = -55059,
    kBFErrTruncated         = -55070,
    kBFErrTooBig            = -55071,
    kBFErrPartialRead       = -55072,
    kBFErrEndOfStream       = -55073,
    kBFErrNoCoverArt        = -55104,
    kBFErrRefused           = -55134,
    kBFErrNameConflict      = -55150,
    kBFErrNoSuchName        = -55153,
    kBFErrAlreadyRegistered = -55155
};

// Where a foreign code came from.
typedef unsigned char BFErrorDomain;
enum : unsigned char {
    kBFErrDomainOS      = 0,   // Windows GetLastError codes
    kBFErrDomainForeign1 = 1,  // no table: everything becomes kBFErrUnknown
    kBFErrDomainForeign2 = 2,
    kBFErrDomainDNSSD   = 3,   // service-discovery codes
    kBFErrDomainSmall   = 4    // small non-negative codes 0..33
};

class BFError {
public:
    // Foreign code -> framework code. No state, no side effects.
    static long TranslateErr(long inErr, BFErrorDomain inDomain);
};
