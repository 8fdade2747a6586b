// The driver's own checks: each way in which the end-to-end tests watch or drive zandrel is tried
// first on e2e_probe, a program of known behaviour, so that no end-to-end test can pass through an
// observation that sees nothing (a cursor always reported hidden, input that never arrives).
#include "ZandrelRun_win.h"

#include <gtest/gtest.h>

#include <memory>

using namespace e2e;

namespace {

constexpr DWORD KeyCode(WORD vk) { return 0x10000 | vk; }
constexpr DWORD AsyncCtrl = 0x200000;
constexpr DWORD SyncCtrl = 0x100000;

class DriverTest : public ::testing::Test {
protected:
    // Starts the probe and waits until its window is up and active.
    HWND StartProbe(const std::wstring& arguments = L"")
    {
        Probe = std::make_unique<Process>(ProbeExe(), arguments);
        HWND window = nullptr;
        WaitUntil([&] {
            window = FindOwnedWindow(*Probe, nullptr);
            return window && GetForegroundWindow() == window;
        });
        return window;
    }

    void TearDown() override
    {
        ReleaseAll();
        Probe.reset();
    }

    std::unique_ptr<Process> Probe;
};

TEST_F(DriverTest, SeesWhetherAnotherProgramHidesTheCursor)
{
    for (const bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "shown");
        ASSERT_NE(StartProbe(hide ? L"--hide-cursor" : L""), nullptr);
        EXPECT_TRUE(WaitUntil([&] { return CursorShowing() != hide; }));
        Tap(VK_ESCAPE);
        EXPECT_EQ(Probe->WaitForExit(), KeyCode(VK_ESCAPE));
    }
}

TEST_F(DriverTest, ReadsAnotherProgramsMessageBox)
{
    const std::wstring text = L"ﾌｧｲﾙ  は開けません.";
    HWND window = StartProbe(L"--box \"" + text + L"\"");
    ASSERT_NE(window, nullptr);
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindMessageBox(*Probe)) != nullptr; }));
    EXPECT_EQ(WindowText(box), L"probe");
    EXPECT_EQ(Narrow(MessageBoxText(box)), Narrow(text)) << Narrow(DescribeChildren(box));
    EXPECT_EQ(GetWindow(box, GW_OWNER), window);
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == box; }));
    Tap(VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == window; }));
    Tap(VK_ESCAPE);
    EXPECT_EQ(Probe->WaitForExit(), KeyCode(VK_ESCAPE));
}

TEST_F(DriverTest, CapturesAnotherProgramsPixelsInTheDesktopColourItWasGiven)
{
    BackgroundColour background(RGB(12, 34, 56));
    ASSERT_NE(StartProbe(), nullptr);
    // The window is (100, 100)-(300, 250); outside it lies the bare X root.
    const auto painted = [] {
        const Screenshot s = CaptureScreen();
        for (const POINT p : {POINT{100, 100}, POINT{299, 100}, POINT{100, 249}, POINT{299, 249}})
            if (s.At(p.x, p.y) != 0x0C2238)
                return false;
        for (const POINT p : {POINT{99, 100}, POINT{300, 100}, POINT{100, 99}, POINT{100, 250}})
            if (s.At(p.x, p.y) == 0x0C2238)
                return false;
        return true;
    };
    EXPECT_TRUE(WaitUntil(painted));
}

TEST_F(DriverTest, SeesTheMouseCaptureThatAPressGivesAnotherProgram)
{
    HWND window = StartProbe();
    ASSERT_NE(window, nullptr);
    MoveMouse(150, 150);
    Press(Button::Left);
    EXPECT_TRUE(WaitUntil([&] { return MouseCaptureOf(Probe->ThreadId()) == window; }));
    Release(Button::Left);
    EXPECT_EQ(Probe->WaitForExit(), 0x20000u);
}

// Every input that an end-to-end test expects zandrel to ignore reaches a program that listens.
TEST_F(DriverTest, DeliversEachInputToTheActiveProgram)
{
    struct Case {
        const char* Name;
        void (*Give)();
        DWORD Code;
    };
    const Case cases[] = {
        {"right click",
         [] {
             Press(Button::Right);
             Release(Button::Right);
         },
         0x30000},
        {"middle click",
         [] {
             Press(Button::Middle);
             Release(Button::Middle);
         },
         0x40000},
        {"left release without a press", [] { Release(Button::Left); }, 0x20000},
        {"Tab", [] { Tap(VK_TAB); }, KeyCode(VK_TAB)},
        {"Alt", [] { Tap(VK_MENU); }, KeyCode(VK_MENU)},
        {"F10", [] { Tap(VK_F10); }, KeyCode(VK_F10)},
        {"down arrow", [] { Tap(VK_DOWN); }, KeyCode(VK_DOWN)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NE(StartProbe(), nullptr);
        MoveMouse(150, 150);
        c.Give();
        EXPECT_EQ(Probe->WaitForExit(), c.Code);
    }
}

TEST_F(DriverTest, HoldsAKeyOnTheXServerForAProgramStartedAfterwards)
{
    XKeyHold ctrl("Control_L", VK_CONTROL);
    ASSERT_NE(StartProbe(), nullptr);
    Tap('A');
    // GetKeyState may or may not see it (the thread has had no message for it yet); the
    // keyboard's actual state must.
    const std::optional<DWORD> code = Probe->WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code & ~SyncCtrl, KeyCode('A') | AsyncCtrl);
}

} // namespace
