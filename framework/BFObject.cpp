/*
 * Supplies default hashing and ordering built on the virtual toString, so a class that overrides
 * toString gets both.
 */
#include "BFObject.h"

#include "UtilStr.h"

BFObject::~BFObject() {}

const UtilStr* BFObject::toString() const {
    return nullptr;
}

unsigned long BFObject::HashCode(bool inCaseSensitive) const {
    const UtilStr* str = toString();
    return str ? str->HashCode(inCaseSensitive) : 0;
}

int BFObject::CompareTo(const BFObject* inObj, bool inCaseSensitive) const {
    const UtilStr* mine = toString();
    const UtilStr* other = inObj ? inObj->toString() : nullptr;
    // Also catches two missing text forms.
    if (mine == other)
        return 0;
    // A missing text form compares as empty text.
    return UtilStr::compare(other ? other->CStr() : nullptr, other ? other->Length() : 0,
                            mine ? mine->CStr() : nullptr, mine ? mine->Length() : 0,
                            inCaseSensitive);
}
