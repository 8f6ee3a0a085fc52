// Deletion order and pointer clearing of the shutdown registries, and the unload warning.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BFObject.h"
#include "BFShutdown.h"
#include "RecordingConsole.h"
#include "TempFolder.h"

// The registries have no public way in; the tests fill them directly.
extern ShutdownEntry sShutdownEntryList[kBFMaxShutdownEntries];
extern long sNumShutdownObjects;
extern void** sShutdownPtr[kBFMaxShutdownEntries];
extern long sNumShutdownPtrs;

namespace {

const char kWarning[] = "******  BFObject::DeleteShutdownObjects() WAS NOT CALLED  ******";

// Appends its name to a shared record when deleted.
class Tracked : public BFObject {
public:
    Tracked(std::string* ioRecord, char inName) : mRecord(ioRecord), mName(inName) {}
    ~Tracked() override { *mRecord += mName; }

private:
    std::string* mRecord;
    char mName;
};

TEST(BFShutdown, EmptyRegistriesDeleteNothingAndWriteNothing) {
    RecordingConsole console;
    ScopedConsole installed(&console);
    BFDeleteShutdownObjects();
    EXPECT_EQ(sNumShutdownObjects, 0);
    EXPECT_EQ(sNumShutdownPtrs, 0);
    EXPECT_TRUE(console.mCalls.empty());
}

TEST(BFShutdown, ObjectsGoLastFirstAndHandlesAreCleared) {
    std::string deleted;
    void* handleA = nullptr;
    void* handleB = nullptr;
    void* handleOnly = reinterpret_cast<void*>(0x1234);  // entry without an object
    Tracked* a = new Tracked(&deleted, 'A');
    Tracked* b = new Tracked(&deleted, 'B');
    Tracked* c = new Tracked(&deleted, 'C');             // entry without a handle
    handleA = a;
    handleB = b;
    sShutdownEntryList[0] = {a, &handleA};
    sShutdownEntryList[1] = {b, &handleB};
    sShutdownEntryList[2] = {nullptr, &handleOnly};
    sShutdownEntryList[3] = {c, nullptr};
    sNumShutdownObjects = 4;

    // Deleting the objects frees the blocks as well.
    void* block = malloc(64);
    sShutdownPtr[0] = &block;
    sNumShutdownPtrs = 1;

    BFDeleteShutdownObjects();

    EXPECT_EQ(deleted, "CBA");
    EXPECT_EQ(handleA, nullptr);
    EXPECT_EQ(handleB, nullptr);
    EXPECT_EQ(handleOnly, nullptr);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(sNumShutdownObjects, 0);
    EXPECT_EQ(sNumShutdownPtrs, 0);
}

TEST(BFShutdown, BlocksAreFreedAndTheirPointersCleared) {
    void* first = malloc(16);
    void* empty = nullptr;
    void* last = malloc(1 << 20);
    sShutdownPtr[0] = &first;
    sShutdownPtr[1] = &empty;
    sShutdownPtr[2] = &last;
    sNumShutdownPtrs = 3;

    BFDeleteShutdownItems();

    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(sNumShutdownPtrs, 0);
}

TEST(BFShutdown, CheckerWarnsOnlyWhenNeededAndObjectsRemain) {
    struct { bool needed; long count; bool warns; } cases[] = {
        {false, 0, false},
        {false, 3, false},
        {true, 0, false},
        {true, 1, true},
    };
    TempFolder logDir;  // the warning must not reach the log
    strcpy(gBFLogFileDir, logDir.PathOf("").c_str());  // with its trailing separator
    for (const auto& c : cases) {
        RecordingConsole console;
        ScopedConsole installed(&console);
        long savedCount = sNumShutdownObjects;
        sNumShutdownObjects = c.count;
        testing::internal::CaptureStdout();
        {
            BFShutdownChecker checker;
            EXPECT_FALSE(checker.mShutdownNeeded);
            checker.mShutdownNeeded = c.needed;
        }
        std::string out = testing::internal::GetCapturedStdout();
        sNumShutdownObjects = savedCount;

        SCOPED_TRACE(testing::Message() << "needed " << c.needed << " count " << c.count);
        if (c.warns) {
            EXPECT_EQ(out, std::string(kWarning) + "\n");
            ASSERT_EQ(console.mCalls.size(), 2u);  // no source file, so no prefix
            EXPECT_EQ(console.Texts(), (std::vector<std::string>{kWarning, "\n"}));
        } else {
            EXPECT_EQ(out, "");
            EXPECT_TRUE(console.mCalls.empty());
        }
    }
    EXPECT_FALSE(logDir.Exists(gBFLogFileName));
    gBFLogFileDir[0] = 0;
}

}  // namespace
