// Counts the BSTRs that cross between the fake player and the code under test, so a
// string the host forgets to free (or frees twice) fails a test. The fake's strings are
// made with the real allocator, outside the count; the test program's own imports of
// SysAllocString, SysAllocStringLen and SysFreeString are rewritten to go through the
// ledger, which catches the host's allocations and every free it makes.
#pragma once

#include <windows.h>
#include <oleauto.h>

namespace BSTRLedger {

// Rewrites the test program's imports; false when one of them is not found.
bool Install();
void Uninstall();
// Forgets every string counted so far.
void Reset();

// A string the fake player hands out; counted until the host frees it.
BSTR Give(const wchar_t* inText);
// Handed-out strings not freed yet, and strings the host allocated and did not free.
int GivenOutstanding();
int HostOutstanding();
// Frees of strings the ledger never saw or saw freed already (a double free).
int UnknownFrees();

}  // namespace BSTRLedger
