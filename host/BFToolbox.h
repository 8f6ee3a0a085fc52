// Toolbox-style records that the iTunes player and its media library hand to plug-ins:
// event records, points, rectangles, versions and memory handles. Declared here from their
// published layouts; used by BFVisualHost::HandleEvent, BFQuickTime and the iTunes shell.
#pragma once

#include <stddef.h>

typedef char*  Ptr;
typedef Ptr*   Handle;    // a pointer to a pointer to the block
typedef void*  GrafPtr;   // a drawing port; on Windows the port is given as the window

struct Point {
    short v;
    short h;
};
static_assert(sizeof(Point) == 4 && offsetof(Point, h) == 2, "Point layout");

struct Rect {
    short top;
    short left;
    short bottom;
    short right;
};
static_assert(sizeof(Rect) == 8, "Rect layout");
static_assert(offsetof(Rect, left) == 2 && offsetof(Rect, bottom) == 4 &&
              offsetof(Rect, right) == 6, "Rect layout");

struct NumVersion {
    unsigned char majorRev;
    unsigned char minorAndBugRev;
    unsigned char stage;
    unsigned char nonRelRev;
};
static_assert(sizeof(NumVersion) == 4 && offsetof(NumVersion, nonRelRev) == 3, "NumVersion layout");

struct EventRecord {
    unsigned short what;       // event kind
    unsigned long  message;    // keys: character in the low byte, key code in the next
    unsigned long  when;       // ticks (1/60 s)
    Point          where;      // global (screen) coordinates
    unsigned short modifiers;
};
static_assert(sizeof(EventRecord) == 20, "EventRecord layout");
static_assert(offsetof(EventRecord, message) == 4 && offsetof(EventRecord, when) == 8 &&
              offsetof(EventRecord, where) == 12 && offsetof(EventRecord, modifiers) == 16,
              "EventRecord layout");

// Event kinds (EventRecord::what).
enum : unsigned short {
    nullEvent   = 0,
    mouseDown   = 1,
    mouseUp     = 2,
    keyDown     = 3,
    keyUp       = 4,
    autoKey     = 5,
    updateEvt   = 6
};

// Modifier bits (EventRecord::modifiers).
enum : unsigned short {
    cmdKey      = 0x0100,
    shiftKey    = 0x0200,
    alphaLock   = 0x0400,
    optionKey   = 0x0800,
    controlKey  = 0x1000
};

// Event message masks.
enum : unsigned long {
    charCodeMask = 0x000000FF,
    keyCodeMask  = 0x0000FF00
};
