// zandrel when its start-up fails: one error box that says why, no form, and exit code 0. With no
// memory at all (zandrel_oom, whose every allocation fails) from the start of the entry point or
// from before Application has been made, and on a desktop that refuses the application window
// (zandrel_refused).
#include "ZandrelRun_win.h"
#include "RowName.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

using namespace e2e;

namespace {

struct StartUpFailureCase {
    const char* Name;
    const std::wstring& (*Exe)();
    const wchar_t* Arguments;
    const wchar_t* Text; // the whole text of the box, as a regular expression
    // Whether Application and its window were made, and so the box's owner and caption: without
    // them the caption is the title the application window would have had, the file's name.
    bool Application;
    const char* FileName;
};

void PrintTo(const StartUpFailureCase& c, std::ostream* os) { *os << c.Name; }

class StartUpFailureTest : public ZandrelTest,
                           public ::testing::WithParamInterface<StartUpFailureCase> {};

TEST_P(StartUpFailureTest, ShowsOneErrorBoxAndEndsWithExitCode0WithoutAForm)
{
    const StartUpFailureCase& c = GetParam();
    Start(c.Arguments, c.Exe());
    HWND box = WaitForErrorBox();
    if (!box) {
        const std::optional<DWORD> code = Zandrel->WaitForExit(0s);
        FAIL() << "no error box; " << c.FileName
               << (code ? " ended with exit code " + std::to_string(*code) : " runs:" + Windows());
    }
    const std::wstring text = MessageBoxText(box);
    EXPECT_TRUE(std::regex_match(text, std::wregex(c.Text))) << Narrow(text);
    const HWND app = FindApplicationWindow(*Zandrel);
    if (c.Application) {
        ASSERT_NE(app, nullptr) << Windows();
        EXPECT_EQ(GetWindow(box, GW_OWNER), app);
        EXPECT_EQ(Narrow(WindowText(box)), "zandrel");
    } else {
        EXPECT_EQ(app, nullptr) << Windows();
        EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
        EXPECT_EQ(Narrow(WindowText(box)), c.FileName);
    }
    for (HWND window : Zandrel->TopLevelWindows())
        EXPECT_NE(ClassName(window), L"TForm1") << Windows();

    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; })) << Windows();
    Tap(VK_RETURN);
    EXPECT_TRUE(EndsWithExitCode0());
}

const StartUpFailureCase Cases[] = {
    {"no_memory_from_the_entry_point", ZandrelOomExe, L"", L"ﾒﾓﾘが足りません\\.", true,
     "zandrel_oom"},
    {"no_memory_from_before_the_start_up_code", ZandrelOomExe, L"--from-the-start",
     L"ﾒﾓﾘが足りません\\.", false, "zandrel_oom"},
    {"application_window_refused", ZandrelRefusedExe, L"",
     L"CreateWindowEx failed for the window class TApplication \\(Win32 error [0-9]+\\)\\.", false,
     "zandrel_refused"},
};

INSTANTIATE_TEST_SUITE_P(StartUp, StartUpFailureTest, ::testing::ValuesIn(Cases), RowName());

} // namespace
