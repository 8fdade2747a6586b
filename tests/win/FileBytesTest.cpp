// A file's bytes as TBitmap::LoadFromFile reads them: a view of the file, and what becomes of it
// when the system fails to bring in one of its pages. Such a failure cannot be caused on demand,
// so the exception that the system would raise is raised here at the view's addresses.
#include "Outcome.h"
#include "Platform.h"
#include "SysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Three pages and a little more, each byte telling where it lies.
bmp::Bytes Content()
{
    bmp::Bytes bytes(3 * 4096 + 100);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 1);
    return bytes;
}

// While it lives, every exception that the handlers before it pass on is recorded and the thread
// goes on after it, as if nothing had been raised.
class TPassedOn {
public:
    TPassedOn() : handler_(AddVectoredExceptionHandler(0, &Handle)) { count_ = 0; }
    ~TPassedOn() { RemoveVectoredExceptionHandler(handler_); }
    TPassedOn(const TPassedOn&) = delete;
    TPassedOn& operator=(const TPassedOn&) = delete;
    static int Count() { return count_; }

private:
    static LONG CALLBACK Handle(EXCEPTION_POINTERS*)
    {
        ++count_;
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    static inline int count_ = 0;
    void* handler_;
};

void Raise(DWORD code, ULONG_PTR access, const void* address)
{
    const ULONG_PTR arguments[] = {access, reinterpret_cast<ULONG_PTR>(address),
                                   ULONG_PTR(0xC000009DL)}; // STATUS_DEVICE_NOT_CONNECTED
    RaiseException(code, 0, 3, arguments);
}

TEST(FileBytes, AreAViewOfTheFile)
{
    const TempFolder folder;
    const bmp::Bytes content = Content();
    Platform::TFileReader file(folder.Write("view.bin", content));
    std::uint8_t head[10];
    file.Read(head, sizeof head); // what was read before does not matter
    const Platform::TFileBytes bytes(file, content.size());
    EXPECT_TRUE(bytes.Mapped());
    ASSERT_EQ(bytes.Size(), content.size());
    EXPECT_EQ(bmp::Bytes(bytes.Data(), bytes.Data() + bytes.Size()), content);
    EXPECT_NO_THROW(bytes.CheckWhole());
}

// A page that cannot be read gives zeros from then on, at the view's addresses, and the read
// error; any other exception goes on to the handlers after the view's.
TEST(FileBytes, AFailedReadOfTheViewGivesZerosAndTheReadError)
{
    const struct {
        const char* name;
        DWORD code;
        ULONG_PTR access; // 0 a read, 1 a write
        std::ptrdiff_t at;
        bool failed;
    } cases[] = {
        {"a page not brought in", EXCEPTION_IN_PAGE_ERROR, 0, 5000, true},
        {"the view's first byte", EXCEPTION_IN_PAGE_ERROR, 0, 0, true},
        {"its last byte", EXCEPTION_IN_PAGE_ERROR, 0, 3 * 4096 + 99, true},
        {"as Wine gives it, an access violation", EXCEPTION_ACCESS_VIOLATION, 0, 5000, true},
        {"a write", EXCEPTION_IN_PAGE_ERROR, 1, 5000, false},
        {"before the view", EXCEPTION_IN_PAGE_ERROR, 0, -1, false},
        {"after it", EXCEPTION_IN_PAGE_ERROR, 0, 3 * 4096 + 100, false},
        {"another exception", EXCEPTION_INT_DIVIDE_BY_ZERO, 0, 5000, false},
    };
    const TempFolder folder;
    const bmp::Bytes content = Content();
    const std::string path = folder.Write("view.bin", content);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::TFileReader file(path);
        const Platform::TFileBytes bytes(file, content.size());
        ASSERT_TRUE(bytes.Mapped());
        const TPassedOn passedOn;
        Raise(c.code, c.access, bytes.Data() + c.at);
        EXPECT_EQ(TPassedOn::Count(), c.failed ? 0 : 1);
        const bmp::Bytes read(bytes.Data(), bytes.Data() + bytes.Size());
        EXPECT_EQ(read, c.failed ? bmp::Bytes(content.size(), 0) : content);
        const Outcome expected = c.failed ? Outcome::ReadError : Outcome::Decodes;
        EXPECT_STREQ(NameOf(OutcomeOf([&] { bytes.CheckRead(); })), NameOf(expected));
        EXPECT_STREQ(NameOf(OutcomeOf([&] { bytes.CheckWhole(); })), NameOf(expected));
    }
}

// Views live one inside another: each takes the failures at its own addresses, and a view made
// after an inner one has gone takes its own again.
TEST(FileBytes, NestedViewsEachTakeTheirOwnFailures)
{
    const TempFolder folder;
    const bmp::Bytes content = Content();
    Platform::TFileReader first(folder.Write("first.bin", content));
    const TPassedOn passedOn;
    const Platform::TFileBytes outer(first, content.size());
    {
        Platform::TFileReader second(folder.Write("second.bin", content));
        const Platform::TFileBytes inner(second, content.size());
        Raise(EXCEPTION_IN_PAGE_ERROR, 0, outer.Data() + 10);
        EXPECT_THROW(outer.CheckRead(), EReadError);
        EXPECT_NO_THROW(inner.CheckWhole());
    }
    Platform::TFileReader third(folder.Write("third.bin", content));
    const Platform::TFileBytes later(third, content.size());
    Raise(EXCEPTION_IN_PAGE_ERROR, 0, later.Data() + 10);
    EXPECT_THROW(later.CheckRead(), EReadError);
    // The outer view gives zeros now, and a failure there is no longer one of its reads.
    Raise(EXCEPTION_IN_PAGE_ERROR, 0, outer.Data() + 10);
    EXPECT_EQ(TPassedOn::Count(), 1);
}

} // namespace
