// Root base class of the framework's objects (strings, lists, file specs, sessions).
// Gives every object a text form, a hash and an ordering that generic code
// (sorted lists, lookups) can use without knowing the concrete class.
#pragma once

class UtilStr;

class BFObject {
public:
    virtual ~BFObject();

    // The object's text form, or null when it has none. The base has none.
    virtual const UtilStr* toString() const;

    // Hash of the text form (0 when there is none).
    virtual unsigned long HashCode(bool inCaseSensitive) const;

    // Positive when inObj's text sorts after this object's text, 0 when equal.
    // A missing text form (or a null inObj) counts as empty text.
    virtual int CompareTo(const BFObject* inObj, bool inCaseSensitive) const;
};
