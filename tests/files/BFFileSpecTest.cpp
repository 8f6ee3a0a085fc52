// File locations: normalisation, parent and relative paths, module paths, native paths, existence.
#include "BFFileSpec.h"

#include "BFError.h"
#include "FileSpecText.h"
#include "TempFolder.h"
#include "NativeText.h"

#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

// The executable's path and folder, found independently of the code under test.
std::string ExePath()
{
    wchar_t buf[1024];
    DWORD n = GetModuleFileNameW(nullptr, buf, 1024);
    // GetModuleFileNameW returns the length without the terminator, so the string is built from
    // exactly n units.
    return Narrow(std::wstring(buf, n));
}

std::string ExeFolder()
{
    std::string exe = ExePath();
    // Cuts before the last backslash, so the folder carries no trailing separator and callers add
    // their own.
    return exe.substr(0, exe.rfind('\\'));
}

TEST(BFFileSpecNormalise, AbsolutePaths)
{
    // A length of -1 stands for zero-terminated text. The name offset is the byte index just
    // behind the last separator: in "C:\a\b.txt" the separators are at 2 and 4, so the name starts
    // at 5. Without a separator it is the length of the text, 8 for "info.txt", so path plus
    // offset then points at the terminator and not at the name.
    struct { const char* in; long len; const char* path; long nameOffset; } cases[] = {
        { "\\\\?\\C:\\Data\\", -1, "C:\\Data", 3 },       // long-path prefix and trailing separator go
        { "C:\\", -1, "C:\\", 3 },                        // a drive root keeps its separator
        { "C:\\a\\b.txt", -1, "C:\\a\\b.txt", 5 },
        { "info.txt", -1, "info.txt", 8 },                // no separator: the whole text is the name
        { "C:\\Music\\", -1, "C:\\Music", 3 },
        { "C:/Music/", -1, "C:/Music", 3 },               // '/' counts as a separator too
        { "C:\\a/b", -1, "C:\\a/b", 5 },
        { "C:\\a\\\\", -1, "C:\\a\\", 5 },                // only one trailing separator is removed
        { "ab\\", -1, "ab\\", 3 },                        // three bytes keep theirs
        { "\\\\?\\", -1, "", 0 },
        { "\\\\?\\\\\\srv\\x", -1, "\\\\srv\\x", 6 },
        { "\\\\?/C:", -1, "\\\\?/C:", 4 },                // not the prefix: only "\\?\" is removed
        { "C:\\abc\\def", 6, "C:\\abc", 3 },              // counted text
        { "", -1, "", 0 },
    };
    for (const auto& c : cases) {
        BFFileSpec spec;
        spec.AssignAbsolutePath(c.in, c.len);
        EXPECT_EQ(PathOf(spec), c.path) << c.in;
        EXPECT_EQ(spec.NameOffset(), c.nameOffset) << c.in;
    }
}

TEST(BFFileSpecNormalise, NullTextChangesNothing)
{
    BFFileSpec spec = SpecOf("C:\\keep\\me");
    // The cast picks the char overload, since a wide one exists too. Null differs from empty text:
    // null keeps the path and its name offset, while "" clears both.
    spec.AssignAbsolutePath((const char*) nullptr, -1);
    EXPECT_EQ(PathOf(spec), "C:\\keep\\me");
    EXPECT_EQ(spec.NameOffset(), 8);
    spec.AssignFromPath(nullptr, -1);
    EXPECT_EQ(PathOf(spec), "C:\\keep\\me");
}

TEST(BFFileSpecNormalise, EmptyingResetsTheNameOffset)
{
    BFFileSpec spec = SpecOf("C:\\a\\b.txt");
    spec.AssignAbsolutePath("", 0);
    EXPECT_EQ(PathOf(spec), "");
    EXPECT_EQ(spec.NameOffset(), 0);
}

TEST(BFFileSpecNormalise, WidePaths)
{
    // The limit is 2047 bytes of UTF-8, whatever the number of wide units. "C:\" plus 2044 letters
    // makes 2047 and fits; 1023 times U+00E9 makes 2046 and fits, but 1024 times makes 2048 and
    // does not. A path that is too long empties the location; it is neither shortened nor refused
    // with the old path kept.
    std::string e1023;   // 1023 times U+00E9: 2046 bytes of UTF-8
    for (int i = 0; i < 1023; i++)
        e1023 += "\xC3\xA9";
    struct { std::wstring in; std::string path; long nameOffset; } cases[] = {
        { L"C:\\M\u00FCsik\\", "C:\\M\xC3\xBCsik", 3 },
        { L"\\\\?\\D:\\\u20AC.txt", "D:\\\xE2\x82\xAC.txt", 3 },
        { std::wstring(L"C:\\") + std::wstring(2044, L'a'), "C:\\" + std::string(2044, 'a'), 3 },  // 2047 bytes fit
        { std::wstring(L"C:\\") + std::wstring(2045, L'a'), "", 0 },                                // 2048 do not
        { std::wstring(1023, L'\u00E9'), e1023, 2046 },
        { std::wstring(1024, L'\u00E9'), "", 0 },                                                   // 2048 bytes
    };
    for (const auto& c : cases) {
        // Starting from a filled location shows that a path that does not fit really clears what
        // was there.
        BFFileSpec spec = SpecOf("C:\\old\\name");
        spec.AssignAbsolutePath(c.in.c_str(), -1);
        EXPECT_EQ(PathOf(spec), c.path) << c.in.size() << " units";
        EXPECT_EQ(spec.NameOffset(), c.nameOffset) << c.in.size() << " units";
    }

    BFFileSpec counted;
    // Five units end right before the second separator, so "C:\ab" is left.
    counted.AssignAbsolutePath(L"C:\\ab\\cd", 5);
    EXPECT_EQ(PathOf(counted), "C:\\ab");
}

TEST(BFFileSpecParent, ParentStep)
{
    // The step cuts at the last backslash. "C:\Music" gives "C:", which has no separator left, so
    // its name offset is its length, 2. A drive root, a bare drive and a plain name give an empty
    // location, so climbing step by step ends there.
    struct { const char* in; const char* path; long nameOffset; } cases[] = {
        { "C:\\Music\\Album\\song.mp3", "C:\\Music\\Album", 9 },
        { "C:\\Music", "C:", 2 },
        { "C:\\", "", 0 },
        { "C:", "", 0 },
        { "song.mp3", "", 0 },
        { "\\\\srv\\share", "\\\\srv", 2 },
        { "C:/a/b", "", 0 },   // the step looks for '\' only
    };
    for (const auto& c : cases) {
        BFFileSpec source = SpecOf(c.in);
        // The target starts with another path, so that an empty result is seen to overwrite it.
        BFFileSpec target = SpecOf("X:\\previous\\thing");
        target.AssignParent(source);
        EXPECT_EQ(PathOf(target), c.path) << c.in;
        EXPECT_EQ(target.NameOffset(), c.nameOffset) << c.in;
        EXPECT_EQ(PathOf(source), PathOf(SpecOf(c.in))) << "the source stays as it was";

        // Source and receiver may be the same object, so the source's text must not be lost before
        // the parent is worked out.
        BFFileSpec self = SpecOf(c.in);
        self.AssignParent(self);
        EXPECT_EQ(PathOf(self), c.path) << c.in << " (own parent)";
        EXPECT_EQ(self.NameOffset(), c.nameOffset) << c.in << " (own parent)";
    }
}

TEST(BFFileSpecParent, EmptySourceLeavesTargetUnchanged)
{
    // An empty source is a no-op, unlike "C:\", whose missing parent empties the target. Code that
    // climbs in a loop has to tell the two apart.
    BFFileSpec empty;
    BFFileSpec target = SpecOf("C:\\a\\b");
    target.AssignParent(empty);
    EXPECT_EQ(PathOf(target), "C:\\a\\b");
    EXPECT_EQ(target.NameOffset(), 5);
}

TEST(BFFileSpecRelative, AgainstABase)
{
    // The result is the base, one separator and the text, normalised as a whole. The separator is
    // not doubled when the base is a root: "C:\" and "Resources" give "C:\Resources". Empty or
    // null text gives the base itself, and an empty base gives an empty location whatever the
    // text.
    struct { const char* text; long len; const char* base; const char* path; long nameOffset; } cases[] = {
        { "\\Resources", -1, "C:\\Engine", "C:\\Engine\\Resources", 10 },
        { "Resources", -1, "C:\\", "C:\\Resources", 3 },
        { "Resources\\info.txt", -1, "C:\\Engine", "C:\\Engine\\Resources\\info.txt", 20 },
        { "sub\\", -1, "C:\\a", "C:\\a\\sub", 5 },            // the trailing separator is normalised away
        { "..\\x", -1, "C:\\a", "C:\\a\\..\\x", 8 },          // no . or .. resolution
        { "abcdef", 3, "C:\\a", "C:\\a\\abc", 5 },
        { "", -1, "C:\\Engine", "C:\\Engine", 3 },
        { nullptr, -1, "C:\\Engine", "C:\\Engine", 3 },
        { "\\", -1, "C:\\Engine", "C:\\Engine", 3 },          // only a separator: nothing to append
        { "\\\\x", -1, "C:\\a", "C:\\a\\\\x", 6 },            // just one leading separator is dropped
        { "anything", -1, "", "", 0 },
    };
    for (const auto& c : cases) {
        BFFileSpec base = SpecOf(c.base);
        BFFileSpec target = SpecOf("X:\\previous\\thing");
        target.AssignRelativePath(c.text, c.len, base);
        EXPECT_EQ(PathOf(target), c.path) << (c.text ? c.text : "(null)") << " on " << c.base;
        EXPECT_EQ(target.NameOffset(), c.nameOffset) << (c.text ? c.text : "(null)") << " on " << c.base;
    }
}

TEST(BFFileSpecRelative, ItsOwnBase)
{
    BFFileSpec spec = SpecOf("C:\\a");
    // The receiver is also the base here, so the base has to be read before the receiver is
    // overwritten.
    spec.AssignRelativePath("b", -1, spec);
    EXPECT_EQ(PathOf(spec), "C:\\a\\b");
    EXPECT_EQ(spec.NameOffset(), 5);
}

TEST(BFFileSpecRelative, TextFromTheReceiversOwnPath)
{
    // The relative text lies inside the path the receiver is about to give up.
    BFFileSpec spec = SpecOf("C:\\folder\\file.txt");
    BFFileSpec base = SpecOf("D:\\root");
    // Adding 3 skips "C:\", so the text is "folder\file.txt". If the old path were released before
    // the new one is built, this pointer would dangle.
    spec.AssignRelativePath(spec.Path().CStr() + 3, -1, base);
    EXPECT_EQ(PathOf(spec), "D:\\root\\folder\\file.txt");
}

TEST(BFFileSpecRelative, AgainstTheExecutablesFolder)
{
    const std::string exeFolder = ExeFolder();
    // Without a base the executable's folder is used. AssignFromPath has to give the same for text
    // without a backslash; a '/' does not make the text absolute, as "a/b" shows.
    struct { const char* text; std::string path; } cases[] = {
        { "info.txt", exeFolder + "\\info.txt" },
        { "a/b", exeFolder + "\\a/b" },
        { "", exeFolder },
    };
    for (const auto& c : cases) {
        BFFileSpec rel;
        rel.AssignRelativePath(c.text, -1);
        EXPECT_EQ(PathOf(rel), c.path) << c.text;

        BFFileSpec from;
        from.AssignFromPath(c.text, -1);
        EXPECT_EQ(PathOf(from), c.path) << c.text;
    }
}

TEST(BFFileSpecRelative, FromPathWithABackslashIsAbsolute)
{
    // One backslash anywhere is enough for the text to be taken as it stands: "rel\x" is not
    // joined to the executable's folder.
    struct { const char* text; long len; const char* path; } cases[] = {
        { "C:\\abs\\x", -1, "C:\\abs\\x" },
        { "rel\\x", -1, "rel\\x" },
        { "\\\\?\\C:\\abs\\", -1, "C:\\abs" },
    };
    for (const auto& c : cases) {
        BFFileSpec spec;
        spec.AssignFromPath(c.text, c.len);
        EXPECT_EQ(PathOf(spec), c.path) << c.text;
    }

    // The backslash beyond the given length does not count.
    BFFileSpec counted;
    counted.AssignFromPath("ab\\c", 2);
    EXPECT_EQ(PathOf(counted), ExeFolder() + "\\ab");
}

TEST(BFFileSpecModule, ExecutableAndProcessFolder)
{
    BFFileSpec exe;
    // A null module stands for the running executable.
    EXPECT_EQ(exe.AssignFromModule(nullptr), 0);
    const std::string want = ExePath();
    EXPECT_EQ(PathOf(exe), want);
    // rfind gives the separator's own index, and the name starts one further on.
    EXPECT_EQ(exe.NameOffset(), (long) want.rfind('\\') + 1);

    BFFileSpec dir;
    EXPECT_EQ(dir.AssignProcessDir(), 0);
    EXPECT_EQ(PathOf(dir), ExeFolder());
}

TEST(BFFileSpecModule, OtherModulesAndBadHandles)
{
    BFFileSpec kernel;
    ASSERT_EQ(kernel.AssignFromModule((void*) GetModuleHandleA("kernel32.dll")), 0);
    const UtilStr& path = kernel.Path();
    // Just the name part is compared, because the system folder differs from one installation to
    // another.
    EXPECT_EQ(UtilStr::compare(path.CStr() + kernel.NameOffset(), "kernel32.dll", false), 0) << path.CStr();

    // Not a module: the system's error is reported and the location emptied.
    BFFileSpec bad = SpecOf("C:\\was\\here");
    EXPECT_EQ(bad.AssignFromModule((void*) 0x12340000), kBFErrUnknown);
    EXPECT_EQ(PathOf(bad), "");
    EXPECT_EQ(bad.NameOffset(), 0);
}

TEST(BFFileSpecProtocol, ProtocolLength)
{
    struct { const char* text; long len; int want; } cases[] = {
        { "file://c/x", -1, 4 },
        { "smb://host", -1, 3 },
        { "http://a.b", -1, 4 },
        { "C:\\x", -1, 0 },
        { " file://x", -1, 0 },        // a leading space ends the scan
        { "a.b2:x://y", -1, 6 },       // a ':' without "//" is passed over
        { "file://", 7, 4 },
        { "file://", 6, 0 },           // the second '/' is beyond the length
        { "file", 4, 0 },
        { "file", -1, 0 },
        { "", -1, 0 },
        { nullptr, -1, 0 },
        { "://x", -1, 0 },
        { "f-t://x", -1, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BFFileSpec::GetProtocolLen(c.text, c.len), c.want) << (c.text ? c.text : "(null)") << " " << c.len;
}

TEST(BFFileSpecNative, WidePathIntoABuffer)
{
    // The result is the number of units written without the terminator, and 0 with an empty buffer
    // when the path does not fit. Prefix and path together must stay below size - 1: "C:\x" needs
    // 4 + 4 = 8 units, so size 9 fails (8 is not below 8) and size 10 works. With size 5 the
    // prefix is left out and the 2 units of "C:" fit, so a slightly larger buffer can fail where a
    // smaller one succeeds.
    struct { const char* path; int size; std::wstring want; int result; } cases[] = {
        { "C:\\x", 16, L"\\\\?\\C:\\x", 8 },
        { "\\\\server\\share", 64, L"\\\\server\\share", 14 },   // network paths get no prefix
        { "file://c/x", 32, L"file://c/x", 10 },                 // neither do URLs
        { "C:", 5, L"C:", 2 },                                    // below 6 units: no prefix
        { "C:", 6, L"", 0 },                                      // 4 + 2 reaches size - 1
        { "C:\\x", 9, L"", 0 },
        { "C:\\x", 10, L"\\\\?\\C:\\x", 8 },
        { "C:\\\xC3\xA9", 16, L"\\\\?\\C:\\\u00E9", 8 },
        { "C:\\e\xCC\x81", 16, L"\\\\?\\C:\\\u00E9", 8 },        // combining mark folded into the letter
        { "ab", 1, L"", 0 },
    };
    for (const auto& c : cases) {
        BFFileSpec spec = SpecOf(c.path);
        // The buffer is larger than the largest size in the table, 64, so the unit at buf[c.size]
        // exists and can serve as a guard.
        wchar_t buf[80];
        for (wchar_t& u : buf)
            u = L'#';
        EXPECT_EQ(spec.GetNativePathname(buf, c.size), c.result) << c.path << " into " << c.size;
        EXPECT_EQ(std::wstring(buf), c.want) << c.path << " into " << c.size;
        EXPECT_EQ(buf[c.size], L'#') << "nothing written past the buffer";
    }
}

TEST(BFFileSpecNative, EmptySpecAndNullBuffer)
{
    BFFileSpec empty;
    wchar_t buf[8] = { L'#', L'#' };
    EXPECT_EQ(empty.GetNativePathname(buf, 8), 0);
    EXPECT_EQ(buf[0], 0);
    // Just the terminator is written; the rest of the buffer stays untouched.
    EXPECT_EQ(buf[1], L'#');

    BFFileSpec spec = SpecOf("C:\\x");
    EXPECT_EQ(spec.GetNativePathname((wchar_t*) nullptr, 8), 0);
}

TEST(BFFileSpecNative, PathIntoAString)
{
    BFFileSpec spec = SpecOf("C:\\a\\b");
    UtilStr out("before");
    // The two forms report differently: this one returns an error code, where 0 is success, while
    // the buffer form returns a length, where 0 means that nothing was delivered.
    EXPECT_EQ(spec.GetNativePathname(&out), 0);
    EXPECT_STREQ(out.CStr(), "C:\\a\\b");
    // Compares the addresses, not the text, so a copy with equal content would fail.
    EXPECT_EQ(out.CStr(), spec.Path().CStr()) << "the text is shared, not copied";

    BFFileSpec empty;
    EXPECT_EQ(empty.GetNativePathname(&out), kBFErrNotOpen);
    EXPECT_EQ(spec.GetNativePathname((UtilStr*) nullptr), kBFErrBadParam);
}

TEST(BFFileSpecExists, FilesFoldersAndNothing)
{
    TempFolder temp;
    const std::string file = temp.WriteFile("a.txt", "x");
    const std::string folder = temp.MakeFolder("sub");
    // Exists tells three cases apart: 1 for a file, 2 for a folder, 0 for nothing there. A missing
    // parent folder and an empty location count as nothing too, not as an error.
    struct { std::string path; long want; } cases[] = {
        { file, 1 },
        { folder, 2 },
        { folder + "\\", 2 },
        { temp.PathOf("missing.txt"), 0 },
        { temp.PathOf("missing\\a.txt"), 0 },
        { "", 0 },
    };
    for (const auto& c : cases) {
        BFFileSpec spec = SpecOf(c.path.c_str());
        EXPECT_EQ(spec.Exists(), c.want) << c.path;
    }
}

TEST(BFFileSpecExists, LongPathBeyondTheClassicLimit)
{
    TempFolder temp;
    // Nested folders until the path is well past 260 characters; only the "\\?\" form reaches them.
    std::string deep = temp.Path();
    // Each pass adds 41 characters, and one level has to exist before the next, because
    // CreateDirectoryW makes a single folder. The names stay at 40 characters, as the long form
    // lifts the limit on the whole path but not the one on a single component.
    while (deep.size() < 330) {
        deep += "\\" + std::string(40, 'd');
        ASSERT_TRUE(CreateDirectoryW(Widen("\\\\?\\" + deep).c_str(), nullptr)) << deep;
    }
    std::string file = deep + "\\f.txt";
    HANDLE h = CreateFileW(Widen("\\\\?\\" + file).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    // The path is given without the "\\?\" prefix, so the location has to add it by itself for the
    // query.
    EXPECT_EQ(SpecOf(file.c_str()).Exists(), 1);
    EXPECT_EQ(SpecOf(deep.c_str()).Exists(), 2);
}

TEST(BFFileSpecReplaceName, LastComponent)
{
    // The text from the name offset on is replaced and the result normalised again. "song.mp3" is
    // the exception: its offset is 8, its own end, and yet the whole text is replaced instead of
    // being appended to. An empty location stays empty whatever the name.
    struct { const char* path; const char* name; const char* want; long nameOffset; } cases[] = {
        { "C:\\Music\\Album\\song.mp3", "Folder.jpg", "C:\\Music\\Album\\Folder.jpg", 15 },
        { "C:\\", "a.jpg", "C:\\a.jpg", 3 },
        { "song.mp3", "x.jpg", "x.jpg", 5 },
        { "C:\\Music\\Album", "", "C:\\Music", 3 },   // the separator left at the end is normalised away
        { "", "x.jpg", "", 0 },
    };
    for (const auto& c : cases) {
        BFFileSpec spec = SpecOf(c.path);
        spec.ReplaceName(UtilStr(c.name));
        EXPECT_EQ(PathOf(spec), c.want) << c.path;
        EXPECT_EQ(spec.NameOffset(), c.nameOffset) << c.path;
    }
}

TEST(BFFileSpecReplaceName, NameSharingThePathsBuffer)
{
    BFFileSpec spec = SpecOf("C:\\a\\b");
    // The name is the path's own text. The kept part "C:\a\" plus that name gives "C:\a\C:\a\b",
    // and the name must come out unchanged, so the new path may not be written into a buffer that
    // both still use.
    UtilStr name(spec.Path());
    spec.ReplaceName(name);
    EXPECT_EQ(PathOf(spec), "C:\\a\\C:\\a\\b");
    EXPECT_STREQ(name.CStr(), "C:\\a\\b");
}

TEST(BFFileSpecValue, AssignSharesAndCompares)
{
    BFFileSpec a = SpecOf("C:\\a\\b.txt");
    BFFileSpec b;
    b.Assign(a);
    // Equal addresses show that Assign hands on the text without copying it; the name offset comes
    // along.
    EXPECT_EQ(b.Path().CStr(), a.Path().CStr());
    EXPECT_EQ(b.NameOffset(), 5);
    // toString gives the address of the location's own path, so the pointer is good just as long
    // as the location lives.
    EXPECT_EQ(a.toString(), &a.Path());
    EXPECT_EQ(a.CompareTo(&b, true), 0);
    BFFileSpec c = SpecOf("C:\\a\\c.txt");
    // The sign is the reverse of strcmp's: "b.txt" against "c.txt" is positive here. A sort built
    // on it has to allow for that.
    EXPECT_GT(a.CompareTo(&c, true), 0) << "positive when the other sorts after";
    // With false the hash ignores case, so two spellings of one path fall together.
    EXPECT_EQ(a.HashCode(false), SpecOf("c:\\A\\B.TXT").HashCode(false));
}

}  // namespace
