// files_shell_free_child: asks BFFileSpec for well-known folders in a process that has
// nothing but the file locations (BFFileSpec) linked in, so that nothing loaded the shell before,
// and says whether asking loaded it. Exit code 0 when the shell stayed out and the answers
// were those of a process without a shell; 1 when asking loaded it; 2 when it was loaded
// before the first question (no check possible); 3 for other answers.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "BFError.h"
#include "BFFileSpec.h"

int main()
{
    if (GetModuleHandleA("shell32.dll") != nullptr) {
        std::printf("shell32.dll is loaded before the first question\n");
        return 2;
    }
    BFFileSpec spec;
    // Without the shell: no common program files folder, and the fixed program files one.
    long common = spec.AssignOSFolder(kBFFolderCommonProgFiles);
    long program = spec.AssignOSFolder(kBFFolderProgramFiles);
    std::printf("common program files: %ld\nprogram files: %ld %.*s\n", common, program, (int)spec.Path().Length(),
                spec.Path().CStr());
    if (GetModuleHandleA("shell32.dll") != nullptr) {
        std::printf("asking for the folders loaded shell32.dll\n");
        return 1;
    }
    const char kFixed[] = "C:\\Program Files";
    bool fixed = spec.Path().Length() == (long)sizeof(kFixed) - 1 &&
                 std::memcmp(spec.Path().CStr(), kFixed, sizeof(kFixed) - 1) == 0;
    return common == kBFErrUnknown && program == 0 && fixed ? 0 : 3;
}
