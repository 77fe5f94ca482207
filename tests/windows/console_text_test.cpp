// kelpie.exe's text in a real Windows console: Chinese arrives as written,
// whatever the console's code page; a pipe still gets UTF-8 bytes.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/cli/output/console_text.h"

namespace {

// What the console's screen holds on its first row, without the blanks after it.
std::wstring FirstRow(HANDLE console) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console, &info)) return L"<no screen buffer>";
    std::wstring row(size_t(info.dwSize.X), L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, row.data(), DWORD(row.size()), COORD{0, 0}, &read);
    row.resize(read);
    while (!row.empty() && row.back() == L' ') row.pop_back();
    return row;
}

TEST(ConsoleText, ChineseReachesTheConsoleWhateverItsCodePage) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    // A code page that has no Chinese: bytes written in it would be mojibake.
    SetConsoleOutputCP(437);
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    SetConsoleCursorPosition(console, COORD{0, 0});
    FILE* stream = _fdopen(_open_osfhandle(intptr_t(console), _O_WRONLY), "w");
    ASSERT_NE(stream, nullptr);

    std::fputs("[", stream);  // what the C library holds comes first
    cli::Print(stream, "%s %d%%", "\xe7\x83\xa7\xe5\xbd\x95\xe7\x9b\xae\xe6\xa0\x87", 42);  // 烧录目标 42%
    cli::Write(stream, " \xf0\x9f\x94\xa5]");  // a character outside the BMP: a surrogate pair
    EXPECT_EQ(FirstRow(console), L"[\u70e7\u5f55\u76ee\u6807 42% \U0001F525]");
    std::fclose(stream);
    FreeConsole();
}

TEST(ConsoleText, APipeGetsTheUtf8Bytes) {
    int fds[2];
    ASSERT_EQ(_pipe(fds, 4096, _O_BINARY), 0);
    FILE* stream = _fdopen(fds[1], "wb");
    ASSERT_NE(stream, nullptr);
    cli::Print(stream, "%s %d", "\xe7\x83\xa7\xe5\xbd\x95", 7);
    std::fclose(stream);
    char got[64] = {};
    const int n = _read(fds[0], got, sizeof got);
    _close(fds[0]);
    EXPECT_EQ(std::string(got, n > 0 ? size_t(n) : 0), "\xe7\x83\xa7\xe5\xbd\x95 7");
}

}  // namespace
