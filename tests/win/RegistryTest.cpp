// The registry reader and the wallpaper settings, against the registry of the test prefix.
// TRegistry is tried on a scratch key of our own (HKCU\Software\zandrel-test, deleted after each
// test); ReadWallpaperSettings on the real HKCU\Control Panel\Desktop, whose two values are saved
// before each test and put back after it.
#include "Registry.h"
#include "SavedRegistryValue_win.h"
#include "SysUtils.h"
#include "WallpaperSettings.h"
#include "WinHandle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals; // u"a\0b"s keeps the NULs inside string data

namespace {

const char kScratch[] = "Software\\zandrel-test";

// The bytes of text as the registry stores it: UTF-16 units, low byte first.
std::string Text(const std::u16string& text)
{
    return std::string(reinterpret_cast<const char*>(text.data()), 2 * text.size());
}

// Stores Name in Key with exactly the bytes given. RegSetValueExW counts a NUL unit that follows
// string data as part of it when the data does not end in one (Wine does, at least), so the data
// is passed between bytes other than NUL, and the size stored is checked.
void Put(HKEY key, const std::wstring& name, DWORD type, const std::string& bytes)
{
    const std::string buffer = "XX" + bytes + "XX";
    const std::string shown = testing::PrintToString(name);
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(buffer.data() + 2), DWORD(bytes.size())),
              ERROR_SUCCESS)
        << shown;
    DWORD storedType = 0, stored = 0;
    ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &storedType, nullptr, &stored),
              ERROR_SUCCESS)
        << shown;
    ASSERT_EQ(storedType, type) << shown;
    ASSERT_EQ(stored, bytes.size()) << shown;
}

// An ASCII name, as most of the tests' names are, as the UTF-16 name it is.
std::wstring Ascii(const char* name) { return std::wstring(name, name + std::strlen(name)); }

void Put(HKEY key, const char* name, DWORD type, const std::string& bytes)
{
    Put(key, Ascii(name), type, bytes);
}

std::string Dword(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

std::string InvalidType(const std::string& name) { return "'" + name + "' のﾃﾞｰﾀ型が不正です"; }

// What a read gave, as one line that a failed comparison shows whole.
template <class Read>
std::string Outcome(Read read)
{
    try {
        return read();
    } catch (const ERegistryException& e) {
        return "ERegistryException " + e.Message();
    }
}

std::string ReadOutcome(TRegistry& reg, const std::string& name)
{
    return Outcome([&] { return "\"" + reg.ReadString(name) + "\""; });
}

std::string SettingsOutcome(TRegistry& reg)
{
    return Outcome([&] {
        const TWallpaperSettings s = ReadWallpaperSettings(&reg);
        return "Wallpaper \"" + s.Wallpaper + "\", TileWallpaper \"" + s.TileWallpaper + "\", " +
               (PlacementOf(s) == wpCentre ? "wpCentre" : "wpTile");
    });
}

class ScratchKey : public testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTreeA(HKEY_CURRENT_USER, kScratch); // whatever an interrupted run left
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        scratch_ = TKeyHandle(key);
    }
    void TearDown() override
    {
        scratch_.reset();
        EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, kScratch), ERROR_SUCCESS);
    }

    HKEY Scratch() const { return scratch_.get(); }

    // Creates path beneath the scratch key, with full access for the test itself.
    TKeyHandle Make(const char* path) const
    {
        HKEY key = nullptr;
        EXPECT_EQ(
            RegCreateKeyExA(Scratch(), path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS)
            << path;
        return TKeyHandle(key);
    }

    bool Exists(const char* path) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(Scratch(), path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

private:
    TKeyHandle scratch_;
};

TEST_F(ScratchKey, OpeningAMissingKeyFailsCreatesNothingAndLeavesOnlyEmptyReads)
{
    // The root has a value of the name read: an empty result shows that only the open key is
    // asked, never the root.
    Put(Scratch(), "Wallpaper", REG_SZ, Text(u"C:\\root.bmp\0"s));
    TRegistry reg;
    reg.SetRootKey(Scratch());

    EXPECT_FALSE(reg.OpenKey("control panel\\desktop", false));
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_FALSE(Exists("control panel"));
    EXPECT_EQ(ReadOutcome(reg, "Wallpaper"), "\"\"");
}

TEST_F(ScratchKey, OpenKeyGoesBeneathTheOpenKeyOrTheRootWhateverTheCase)
{
    Put(Make("Outer").get(), "Where", REG_SZ, Text(u"outer\0"s));
    Put(Make("Outer\\Inner").get(), "Where", REG_SZ, Text(u"outer inner\0"s));
    Put(Make("Inner").get(), "Where", REG_SZ, Text(u"inner\0"s));

    TRegistry reg;
    reg.SetRootKey(Scratch());
    ASSERT_TRUE(reg.OpenKey("outer", false)); // nothing open: beneath the root
    EXPECT_EQ(reg.ReadString("WHERE"), "outer");
    ASSERT_TRUE(reg.OpenKey("INNER", false)); // beneath the open key
    EXPECT_EQ(reg.ReadString("where"), "outer inner");
    ASSERT_TRUE(reg.OpenKey("\\inner", false)); // a leading backslash starts at the root
    EXPECT_EQ(reg.ReadString("Where"), "inner");

    TRegistry fresh;
    fresh.SetRootKey(Scratch());
    ASSERT_TRUE(fresh.OpenKey("oUTER\\iNNER", false));
    EXPECT_EQ(fresh.ReadString("Where"), "outer inner");
}

TEST_F(ScratchKey, ReadStringGivesTextOnlyForStringTypesAndNothingForNoData)
{
    const struct {
        const char* name; // the value's name, and the row's
        DWORD type;
        std::string bytes;
        std::optional<std::string> text; // none: the type is refused
    } rows[] = {
        {"REG_SZ", REG_SZ, Text(u"C:\\Pictures\\w.bmp\0"s), "C:\\Pictures\\w.bmp"},
        {"REG_SZ without data", REG_SZ, "", ""},
        {"REG_SZ with a NUL inside", REG_SZ, Text(u"abc\0def\0"s), "abc"},
        {"REG_SZ without a terminating NUL", REG_SZ, Text(u"abc"), "abc"},
        {"REG_SZ that is only a NUL", REG_SZ, Text(u"\0"s), ""},
        {"REG_SZ with spaces", REG_SZ, Text(u" 0 \0"s), " 0 "},
        // Three bytes of UTF-8 for each two of UTF-16: more than the size the registry reports.
        {"REG_SZ in Japanese", REG_SZ, Text(u"C:\\壁紙\\夏の海 ﾃｽﾄ.bmp\0"s),
         "C:\\壁紙\\夏の海 ﾃｽﾄ.bmp"},
        {"REG_SZ mixing Cyrillic, CJK and U+1F5BC", REG_SZ,
         Text(u"C:\\Обои\\壁紙 🖼.bmp\0"s), "C:\\Обои\\壁紙 🖼.bmp"},
        // An NTFS name may hold a surrogate without its pair; it comes back in its 3-byte form.
        {"REG_SZ with an unpaired surrogate", REG_SZ, Text(u"C:\\w\xD83D.bmp\0"s),
         "C:\\w\xED\xA0\xBD.bmp"},
        // Text is counted in whole 16-bit units: an odd last byte is not one.
        {"REG_SZ of an odd byte count", REG_SZ, Text(u"abc").substr(0, 5), "ab"},
        {"REG_SZ of one byte", REG_SZ, "c", ""},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, Text(u"%SystemRoot%\\w.bmp\0"s), "%SystemRoot%\\w.bmp"},
        {"REG_EXPAND_SZ without data", REG_EXPAND_SZ, "", ""},
        {"REG_EXPAND_SZ without a terminating NUL", REG_EXPAND_SZ, Text(u"%TEMP%"), "%TEMP%"},
        {"REG_EXPAND_SZ of an odd byte count in Japanese", REG_EXPAND_SZ,
         Text(u"%USERPROFILE%\\壁紙.bmp\0"s) + "\x41", "%USERPROFILE%\\壁紙.bmp"},
        {"REG_NONE", REG_NONE, "x", std::nullopt},
        {"REG_NONE without data", REG_NONE, "", ""},
        {"REG_BINARY", REG_BINARY, "BM\0\0"s, std::nullopt},
        {"REG_BINARY holding text", REG_BINARY, "C:\\w.bmp\0"s, std::nullopt},
        {"REG_BINARY without data", REG_BINARY, "", ""},
        {"REG_DWORD", REG_DWORD, Dword(0), std::nullopt},
        {"REG_DWORD without data", REG_DWORD, "", ""},
        {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN, Dword(1), std::nullopt},
        {"REG_DWORD_BIG_ENDIAN without data", REG_DWORD_BIG_ENDIAN, "", ""},
        {"REG_LINK", REG_LINK, "\\\0R\0"s, std::nullopt},
        {"REG_LINK without data", REG_LINK, "", ""},
        {"REG_MULTI_SZ", REG_MULTI_SZ, Text(u"a\0b\0\0"s), std::nullopt},
        {"REG_MULTI_SZ without data", REG_MULTI_SZ, "", ""},
        {"REG_QWORD", REG_QWORD, Dword(0) + Dword(0), std::nullopt},
        {"REG_QWORD without data", REG_QWORD, "", ""},
        {"type 0x7fff", 0x7fff, "x", std::nullopt},
    };
    const TKeyHandle values = Make("Values");
    for (const auto& row : rows)
        Put(values.get(), row.name, row.type, row.bytes);

    TRegistry reg;
    reg.SetRootKey(Scratch());
    ASSERT_TRUE(reg.OpenKey("Values", false));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadOutcome(reg, row.name), row.text
                                                  ? "\"" + *row.text + "\""
                                                  : "ERegistryException " + InvalidType(row.name));
    }
    EXPECT_EQ(ReadOutcome(reg, "never written"), "\"\"");
}

TEST_F(ScratchKey, AMegabyteStringReadsBackWhole)
{
    std::string text(1u << 20, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + (i + i / 4096) % 26); // a dropped or repeated page shows
    Put(Scratch(), "Wallpaper", REG_SZ, Text(std::u16string(text.begin(), text.end()) + u'\0'));

    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kScratch, false));
    const std::string read = reg.ReadString("Wallpaper");
    EXPECT_EQ(read.size(), text.size());
    EXPECT_TRUE(read == text) << "the text read differs from the text stored";
}

// A value name outside ASCII, given as UTF-8, names the value whose UTF-16 name has the same
// characters, whatever the code page, and the message shows it as written. A name with an
// unpaired surrogate (given in its 3-byte form) names that value too; the message, which is UTF-8,
// shows U+FFFD in its place. A value that was not found would read as "" with no message.
TEST_F(ScratchKey, TheValueNameInTheMessageIsTheNameAsWritten)
{
    const struct {
        const char* row;
        std::wstring stored;
        std::string asked, shown;
    } rows[] = {
        {"Latin", L"café", "café", "café"},
        {"Cyrillic, CJK and U+1F5BC", L"Обои 壁紙 🖼", "Обои 壁紙 🖼",
         "Обои 壁紙 🖼"},
        {"an unpaired surrogate", L"w\xD800.", "w\xED\xA0\x80.", "w\xEF\xBF\xBD."},
    };
    for (const auto& row : rows)
        Put(Scratch(), row.stored, REG_DWORD, Dword(0));
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kScratch, false));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(ReadOutcome(reg, row.asked), "ERegistryException " + InvalidType(row.shown));
    }
}

// The reader asks for read access only, so a key that the user may read but not change opens.
TEST_F(ScratchKey, AKeyTheUserMayOnlyReadOpensAndReads)
{
    const TKeyHandle key = Make("ReadOnly");
    Put(key.get(), "Wallpaper", REG_SZ, Text(u"C:\\r.bmp\0"s));

    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<BYTE> user(256);
    DWORD userSize = 0;
    const bool gotUser =
        GetTokenInformation(token, TokenUser, user.data(), DWORD(user.size()), &userSize);
    CloseHandle(token);
    ASSERT_TRUE(gotUser);
    const PSID sid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

    DWORD savedSize = 0;
    ASSERT_EQ(RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, nullptr, &savedSize),
              ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> saved(savedSize);
    ASSERT_EQ(RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, saved.data(), &savedSize),
              ERROR_SUCCESS);

    std::vector<BYTE> aclBytes(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
    const PACL acl = reinterpret_cast<PACL>(aclBytes.data());
    ASSERT_TRUE(InitializeAcl(acl, DWORD(aclBytes.size()), ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, sid));
    SECURITY_DESCRIPTOR readOnly{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&readOnly, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&readOnly, TRUE, acl, FALSE));
    ASSERT_EQ(RegSetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, &readOnly), ERROR_SUCCESS);
    // Access is checked when a key is opened: the handle of the test, opened before, still may
    // put the old list back, so that the scratch key can be deleted.
    struct Restore {
        HKEY key;
        PSECURITY_DESCRIPTOR saved;
        ~Restore()
        {
            EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, saved), ERROR_SUCCESS);
        }
    } restore{key.get(), saved.data()};

    HKEY full = nullptr;
    const LONG fullAccess = RegOpenKeyExA(Scratch(), "ReadOnly", 0, KEY_ALL_ACCESS, &full);
    if (fullAccess == ERROR_SUCCESS) {
        RegCloseKey(full);
        GTEST_SKIP() << "Wine gave full access to a key whose access list allows only reading";
    }
    ASSERT_EQ(fullAccess, ERROR_ACCESS_DENIED);

    TRegistry reg;
    reg.SetRootKey(Scratch());
    ASSERT_TRUE(reg.OpenKey("ReadOnly", false));
    EXPECT_EQ(reg.ReadString("Wallpaper"), "C:\\r.bmp");
}

// HKEY_CURRENT_USER of this process mapped onto a key of our own, so that ReadWallpaperSettings can
// meet a user without the desktop key, or with one stored in other case, without the prefix's own
// key being touched.
class StandInUser : public ScratchKey {
protected:
    void SetUp() override
    {
        ScratchKey::SetUp();
        if (HasFatalFailure())
            return;
        user_ = Make("User");
        ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, user_.get()), ERROR_SUCCESS);
        overridden_ = true;
        HKEY desktop = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "control panel\\desktop", 0, KEY_READ, &desktop) ==
            ERROR_SUCCESS) {
            RegCloseKey(desktop);
            GTEST_SKIP() << "RegOverridePredefKey did not replace HKEY_CURRENT_USER";
        }
    }
    void TearDown() override
    {
        if (overridden_) {
            EXPECT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, nullptr), ERROR_SUCCESS);
        }
        user_.reset();
        ScratchKey::TearDown();
    }

private:
    TKeyHandle user_;
    bool overridden_ = false;
};

TEST_F(StandInUser, AMissingDesktopKeyGivesEmptySettingsAndIsNotCreated)
{
    TRegistry reg;
    EXPECT_EQ(SettingsOutcome(reg), "Wallpaper \"\", TileWallpaper \"\", wpTile");
    EXPECT_FALSE(Exists("User\\control panel"));
}

// The key and the values are found whatever the case of their stored names, as the registry
// matches names.
TEST_F(StandInUser, TheDesktopKeyIsFoundWhateverTheCaseOfItsStoredName)
{
    const struct {
        const char* Key;
        const char* Wallpaper;
        const char* Tile;
    } rows[] = {
        {"CONTROL PANEL\\DESKTOP", "WALLPAPER", "tilewallpaper"},
        {"Control Panel\\Desktop", "Wallpaper", "TileWallpaper"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Key);
        {
            const TKeyHandle desktop = Make((std::string("User\\") + row.Key).c_str());
            Put(desktop.get(), row.Wallpaper, REG_SZ, Text(u"C:\\found.bmp\0"s));
            Put(desktop.get(), row.Tile, REG_SZ, Text(u"0\0"s));
        }
        TRegistry reg;
        EXPECT_EQ(SettingsOutcome(reg),
                  "Wallpaper \"C:\\found.bmp\", TileWallpaper \"0\", wpCentre");
        ASSERT_EQ(RegDeleteTreeA(Scratch(), "User\\control panel"), ERROR_SUCCESS);
    }
}

// The prefix's own HKCU\Control Panel\Desktop, its "Wallpaper" and "TileWallpaper" saved before
// each test and put back after it.
class DesktopKey : public ScratchKey {
protected:
    void SetUp() override
    {
        ScratchKey::SetUp();
        if (HasFatalFailure())
            return;
        HKEY key = nullptr;
        ASSERT_EQ(
            RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
        desktop_ = TKeyHandle(key);
        wallpaper_.emplace(Desktop(), L"Wallpaper");
        tile_.emplace(Desktop(), L"TileWallpaper");
    }
    void TearDown() override
    {
        if (wallpaper_ && tile_) {
            EXPECT_EQ(wallpaper_->PutBack(), ERROR_SUCCESS);
            EXPECT_EQ(tile_->PutBack(), ERROR_SUCCESS);
        }
        wallpaper_.reset();
        tile_.reset();
        desktop_.reset();
        ScratchKey::TearDown();
    }

    HKEY Desktop() const { return desktop_.get(); }

    // Sets (or, given nothing, removes) one of the two values.
    void Set(const char* name, const std::optional<std::pair<DWORD, std::string>>& value) const
    {
        if (value)
            Put(Desktop(), name, value->first, value->second);
        else
            RegDeleteValueW(Desktop(), Ascii(name).c_str());
    }

private:
    TKeyHandle desktop_;
    std::optional<SavedRegistryValue> wallpaper_, tile_;
};

TEST_F(DesktopKey, ReadsBothValuesAsTextAndStopsAtTheFirstThatIsNot)
{
    using Value = std::optional<std::pair<DWORD, std::string>>;
    const Value none;
    const auto sz = [](const std::u16string& text) { return Value({REG_SZ, Text(text)}); };
    const auto dword = [](DWORD n) { return Value({REG_DWORD, Dword(n)}); };
    const struct {
        const char* name;
        Value wallpaper, tile;
        std::string outcome;
    } rows[] = {
        {"centred", sz(u"C:\\Pictures\\w.bmp\0"s), sz(u"0\0"s),
         "Wallpaper \"C:\\Pictures\\w.bmp\", TileWallpaper \"0\", wpCentre"},
        {"tiled", sz(u"C:\\w.bmp\0"s), sz(u"1\0"s),
         "Wallpaper \"C:\\w.bmp\", TileWallpaper \"1\", wpTile"},
        {"Wallpaper mixing Cyrillic, CJK and U+1F5BC", sz(u"C:\\Обои\\壁紙 🖼.bmp\0"s),
         sz(u"0\0"s), "Wallpaper \"C:\\Обои\\壁紙 🖼.bmp\", TileWallpaper \"0\", wpCentre"},
        {"Wallpaper missing", none, sz(u"0\0"s), "Wallpaper \"\", TileWallpaper \"0\", wpCentre"},
        {"both missing", none, none, "Wallpaper \"\", TileWallpaper \"\", wpTile"},
        {"TileWallpaper without data", sz(u"C:\\w.bmp\0"s), sz(u""),
         "Wallpaper \"C:\\w.bmp\", TileWallpaper \"\", wpTile"},
        {"Wallpaper REG_EXPAND_SZ with a reference",
         Value({REG_EXPAND_SZ, Text(u"%SystemRoot%\\w.bmp\0"s)}), sz(u"0\0"s),
         "Wallpaper \"%SystemRoot%\\w.bmp\", TileWallpaper \"0\", wpCentre"},
        {"Wallpaper empty REG_BINARY", Value({REG_BINARY, ""}), sz(u"0\0"s),
         "Wallpaper \"\", TileWallpaper \"0\", wpCentre"},
        {"TileWallpaper with a NUL inside", sz(u"C:\\w.bmp\0"s), sz(u"0\0 1\0"s),
         "Wallpaper \"C:\\w.bmp\", TileWallpaper \"0\", wpCentre"},
        {"TileWallpaper without a terminating NUL", sz(u"C:\\w.bmp\0"s), sz(u"0"),
         "Wallpaper \"C:\\w.bmp\", TileWallpaper \"0\", wpCentre"},
        {"TileWallpaper only a NUL", sz(u"C:\\w.bmp\0"s), sz(u"\0"s),
         "Wallpaper \"C:\\w.bmp\", TileWallpaper \"\", wpTile"},
        {"TileWallpaper REG_DWORD 0", sz(u"C:\\w.bmp\0"s), dword(0),
         "ERegistryException 'TileWallpaper' のﾃﾞｰﾀ型が不正です"},
        {"TileWallpaper REG_DWORD 1", sz(u"C:\\w.bmp\0"s), dword(1),
         "ERegistryException 'TileWallpaper' のﾃﾞｰﾀ型が不正です"},
        {"Wallpaper REG_DWORD", dword(0), sz(u"0\0"s),
         "ERegistryException 'Wallpaper' のﾃﾞｰﾀ型が不正です"},
        // Were "TileWallpaper" read after the failing "Wallpaper", its own error would come out.
        {"both REG_DWORD", dword(0), dword(0), "ERegistryException 'Wallpaper' のﾃﾞｰﾀ型が不正です"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Set("Wallpaper", row.wallpaper);
        Set("TileWallpaper", row.tile);
        TRegistry reg;
        EXPECT_EQ(SettingsOutcome(reg), row.outcome);
    }
}

TEST_F(DesktopKey, ReadsBeneathTheCurrentUserWhateverRootTheReaderHad)
{
    Put(Make("control panel\\desktop").get(), "Wallpaper", REG_SZ, Text(u"C:\\elsewhere.bmp\0"s));
    Set("Wallpaper", std::make_pair(DWORD(REG_SZ), Text(u"C:\\user.bmp\0"s)));
    Set("TileWallpaper", std::nullopt);
    TRegistry reg;
    reg.SetRootKey(Scratch());
    EXPECT_EQ(SettingsOutcome(reg), "Wallpaper \"C:\\user.bmp\", TileWallpaper \"\", wpTile");
}

} // namespace
