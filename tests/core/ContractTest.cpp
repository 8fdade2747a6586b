// The contracts of the class library's own code: each one broken stops the program at once and
// says where, as the build keeps them checked in every build, rather than reading out of bounds or
// raising an error that names another fault.
#include "ByteSource.h"
#include "RowName.h"
#include "Pixmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A stream over 2000 bytes with the smallest buffer, passed up to At.
void StreamAt(std::size_t At, void (*Then)(TBmpStream&))
{
    static const std::uint8_t bytes[2000] = {};
    TMemorySource source(bytes, sizeof bytes);
    TBmpStream stream(source, sizeof bytes, nullptr, 0, TBmpStream::MinCapacity);
    stream.Skip(At);
    Then(stream);
}

// A picture of 3 × 2 pixels at 24 bits.
void Picture(void (*Then)(const TPixmap&))
{
    const TPixmap picture(3, 2, 24, TRowOrder::BottomUp);
    Then(picture);
}

struct ContractCase {
    const char* Name;
    void (*Break)();
    const char* Report; // the start of what the program says, as a regular expression
};

void PrintTo(const ContractCase& c, std::ostream* os) { *os << c.Name; }

class BrokenContract : public ::testing::TestWithParam<ContractCase> {};

TEST_P(BrokenContract, StopsTheProgramAtOnceSayingWhere)
{
    const ContractCase& c = GetParam();
    EXPECT_DEATH(c.Break(), std::string("Assertion failed: ") + c.Report);
}

const ContractCase Cases[] = {
    // Backward, the offset's distance wrapped round and showed as a read error.
    {"SkipToBackward", [] { StreamAt(10, [](TBmpStream& s) { s.SkipTo(9); }); },
     "Offset >= position_, file .*ByteSource\\.h, line "},
    {"PeekPastTheBuffer",
     [] { StreamAt(0, [](TBmpStream& s) { s.Peek(TBmpStream::MinCapacity + 1); }); },
     "Count <= capacity_ && Count <= Left\\(\\)"},
    {"PeekPastTheEnd", [] { StreamAt(1999, [](TBmpStream& s) { s.Peek(2); }); },
     "Count <= capacity_ && Count <= Left\\(\\)"},
    {"SkipPastTheEnd", [] { StreamAt(1000, [](TBmpStream& s) { s.Skip(1001); }); },
     "Count <= Left\\(\\)"},
    {"ReadPastTheEnd",
     [] {
         StreamAt(1999, [](TBmpStream& s) {
             std::uint8_t to[2];
             s.Read(to, 2);
         });
     },
     "Count <= Left\\(\\)"},
    {"PictureOfNoColumns", [] { const TPixmap picture(0, 1, 24, TRowOrder::BottomUp); },
     "Width >= 1"},
    {"PictureOfNoRows", [] { const TPixmap picture(1, 0, 8, TRowOrder::TopDown); }, "Height >= 1"},
    {"PictureOf2Bits", [] { const TPixmap picture(1, 1, 2, TRowOrder::BottomUp); },
     "BitCount == 1 "},
    {"PixelLeftOfThePicture", [] { Picture([](const TPixmap& p) { p.At(-1, 0); }); },
     "x >= 0 && x < width_"},
    {"PixelBelowThePicture", [] { Picture([](const TPixmap& p) { p.At(0, 2); }); },
     "y >= 0 && y < height_"},
    {"RectPastTheRightEdge",
     [] {
         Picture([](const TPixmap& p) {
             TPixel to[3];
             p.ReadRect(1, 0, 3, 1, to, 3);
         });
     },
     "x >= 0 && Columns >= 0 && x <= width_ - Columns"},
    {"RectAboveThePicture",
     [] {
         Picture([](const TPixmap& p) {
             TPixel to[3];
             p.ReadRect(0, -1, 1, 1, to, 1);
         });
     },
     "y >= 0 && Rows >= 0 && y <= height_ - Rows"},
};

INSTANTIATE_TEST_SUITE_P(Contracts, BrokenContract, ::testing::ValuesIn(Cases), RowName());

} // namespace
