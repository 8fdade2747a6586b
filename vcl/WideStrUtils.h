// The program's 8-bit text and the UTF-16 text of Windows' W functions. Portable: no <windows.h>.
//
// Windows keeps names (file names, registry values, window texts) as sequences of 16-bit units that
// need not be valid UTF-16: an NTFS file name may hold a surrogate without its pair. The program's
// std::string holds such text as WTF-8: UTF-8 for all valid text, and an unpaired surrogate as the
// three bytes that UTF-8's pattern gives its number (U+D800 as ED A0 80). So a name read from the
// registry names, once converted back, exactly the file it named.
#pragma once

#include <string>
#include <string_view>

// S as WTF-8: a surrogate pair becomes the one 4-byte sequence of its character, a surrogate
// without its pair the 3-byte form of its own number. Lossless: UTF8Decode gives S back.
std::string UTF8Encode(std::u16string_view S);

// S as UTF-16. Takes WTF-8 (so UTF-8 too); a 3-byte surrogate form becomes that one unit, so a
// high one followed by a low one gives their pair. Every other byte sequence that is not UTF-8 (a
// stray continuation byte, a truncated or overlong sequence, a number above U+10FFFF) becomes one
// U+FFFD for each of its maximal parts, as Unicode recommends.
std::u16string UTF8Decode(std::string_view S);

// S as valid UTF-8, for text that a user reads: what UTF8Decode reads, with U+FFFD for each
// unpaired surrogate. Valid UTF-8 comes back unchanged.
std::string ValidUTF8(std::string_view S);
