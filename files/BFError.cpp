/*
 * Maps foreign error codes to framework codes through one switch per domain. The domain matters
 * because the same number differs between tables: 2 is kBFErrFileNotFound from Windows but -55039
 * in the small domain. In each table 0 stays 0, and a code without an entry becomes kBFErrUnknown,
 * so a failure is not mistaken for success.
 */
#include "BFError.h"

static long TranslateOSErr(long inErr)
{
    // Callers may pass 0 when nothing failed, as BFFile::Seek does, and return the result
    // directly.
    switch (inErr) {
    case 0:   return 0;
    case 2:
    case 12:  return kBFErrFileNotFound;
    case 3:   return kBFErrFolderNotFound;
    case 5:   return kBFErrAccessDenied;
    case 8:   return kBFErrNoMemory;
    case 9:
    case 20:
    case 21:  return kBFErrIOError;
    case 14:
    case 18:
    case 39:  return kBFErrDiskFull;
    case 19:  return kBFErrWriteProtected;
    case 52:  return kBFErrDuplicate;
    case 120: return kBFErrUnsupported;
    case 123: return kBFErrBadName;
    case 145: return kBFErrFolderNotEmpty;
    default:  return kBFErrUnknown;
    }
}

static long TranslateDNSSDErr(long inErr)
{
    switch (inErr) {
    case 0:      return 0;
    case -65553: return kBFErrRefused;
    case -65548: return kBFErrNameConflict;
    case -65547: return kBFErrAlreadyRegistered;
    case -65544: return kBFErrUnsupported;
    case -65543:
    case -65540: return kBFErrBadParam;
    case -65538: return kBFErrNoSuchName;
    default:     return kBFErrUnknown;
    }
}

// The three codes -55029, -55039 and -55044 come only from this table.
static long TranslateSmallErr(long inErr)
{
    switch (inErr) {
    case 0:  return 0;
    case 2:  return -55039;
    case 3:  return kBFErrNotOpen;
    case 4:
    case 33: return -55044;
    case 5:
    case 10:
    case 11: return kBFErrBadParam;
    case 6:  return kBFErrNotAvailable;
    case 7:  return kBFErrNoMemory;
    case 8:
    case 32: return -55029;
    default: return kBFErrUnknown;
    }
}

long BFError::TranslateErr(long inErr, BFErrorDomain inDomain)
{
    switch (inDomain) {
    case kBFErrDomainOS:    return TranslateOSErr(inErr);
    case kBFErrDomainDNSSD: return TranslateDNSSDErr(inErr);
    case kBFErrDomainSmall: return TranslateSmallErr(inErr);
    // A domain without a table gives kBFErrUnknown even for 0, so callers must test for success
    // themselves before translating.
    default:                return kBFErrUnknown;
    }
}
