/*
 * Pins down how registry values, keys and views behave by writing through the interface and
 * reading the result back, mostly below a scratch key from the shared fixture. Calls that change
 * something return an error code, 0 for success, while reads give an empty optional when the key
 * or value is absent. Compile-time checks come first and run nothing. The scratch key has to exist
 * in the native view before a test body starts, because writing a value does not create its key.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/syserror.h"
#include "scratch_registry.h"
#include "tests/support/testsupport.h"

namespace registry = platform::registry;
using std::string_literals::operator""s;

using RegistryTest = ScratchRegistry;

// Every call names the view it works in: one that leaves the view out does
// not compile, so that it cannot fall into the program's own view unnoticed.
namespace {

using qxtest::kNeedsView;
using registry::ValueType;
using Text = const char*;
using Strings = std::vector<std::string>;

// Each alias is well-formed only if the call accepts exactly the argument types A, so a missing
// overload can be detected as a failed substitution instead of breaking the build. Nothing is
// called, since decltype does not evaluate its operand.
template <class... A>
using ReadValueCall = decltype(registry::ReadValue(std::declval<A>()...));
template <class... A>
using ReadValueWideCall = decltype(registry::ReadValueWide(std::declval<A>()...));
template <class... A>
using WriteStringCall = decltype(registry::WriteString(std::declval<A>()...));
template <class... A>
using WriteRawCall = decltype(registry::WriteRaw(std::declval<A>()...));
template <class... A>
using WriteDwordCall = decltype(registry::WriteDword(std::declval<A>()...));
template <class... A>
using WriteMultiStringCall = decltype(registry::WriteMultiString(std::declval<A>()...));
template <class... A>
using ReadMultiStringCall = decltype(registry::ReadMultiString(std::declval<A>()...));
template <class... A>
using CreateKeyCall = decltype(registry::CreateKey(std::declval<A>()...));
template <class... A>
using DeleteValueCall = decltype(registry::DeleteValue(std::declval<A>()...));
template <class... A>
using DeleteKeyTreeCall = decltype(registry::DeleteKeyTree(std::declval<A>()...));
template <class... A>
using KeyExistsCall = decltype(registry::KeyExists(std::declval<A>()...));

// The types listed are the arguments of each call without the view, which comes last. A new
// registry call needs an alias and a line of its own here to be covered.
static_assert(kNeedsView<ReadValueCall, Text, Text>);
static_assert(kNeedsView<ReadValueWideCall, const wchar_t*, const wchar_t*>);
static_assert(kNeedsView<WriteStringCall, Text, Text, Text>);
static_assert(kNeedsView<WriteRawCall, Text, Text, ValueType, std::string>);
static_assert(kNeedsView<WriteDwordCall, Text, Text, uint32_t>);
static_assert(kNeedsView<WriteMultiStringCall, Text, Text, Strings>);
static_assert(kNeedsView<ReadMultiStringCall, Text, Text>);
static_assert(kNeedsView<CreateKeyCall, Text>);
static_assert(kNeedsView<DeleteValueCall, Text, Text>);
static_assert(kNeedsView<DeleteKeyTreeCall, Text>);
static_assert(kNeedsView<KeyExistsCall, Text>);

}  // namespace

TEST_F(RegistryTest, StringIsStoredWithItsTerminatingZero) {
  ASSERT_EQ(registry::WriteString(Key(), "Path", "C:\\Program Files\\\"x\"", registry::View::Native), 0u);
  EXPECT_EQ(registry::ReadValue(Key(), "Path", registry::View::Native), "C:\\Program Files\\\"x\"\0"s);
  // The length is given because a wide string built from the pointer alone would stop before the
  // zero: 20 characters of text and the terminator make 21.
  EXPECT_EQ(registry::ReadValueWide(std::wstring(Key().begin(), Key().end()), L"Path", registry::View::Native),
            std::wstring(L"C:\\Program Files\\\"x\"\0", 21));
}

// Characters outside the ANSI code page come back exactly, in the narrow
// (UTF-8) form and the wide form alike: never as a look-alike ("wc O").
TEST_F(RegistryTest, NonAsciiTextIsCarriedExactly) {
  ASSERT_EQ(registry::WriteString(Key(), "Path", "C:\\wc \xCE\xA9 \xC3\xA4\\sendral", registry::View::Native), 0u);
  EXPECT_EQ(registry::ReadValue(Key(), "Path", registry::View::Native), "C:\\wc \xCE\xA9 \xC3\xA4\\sendral\0"s);
  // Omega and a-umlaut are one wide character each but two bytes each in UTF-8, so the wide form
  // has 17 characters and the zero, 18 in all.
  EXPECT_EQ(registry::ReadValueWide(std::wstring(Key().begin(), Key().end()), L"Path", registry::View::Native),
            std::wstring(L"C:\\wc \u03A9 \u00E4\\sendral\0", 18));
}

TEST_F(RegistryTest, NamesIgnoreLetterCase) {
  ASSERT_EQ(registry::WriteString(Key(), "Configured", "Yes", registry::View::Native), 0u);
  // The second spelling must replace the first value, not add another beside it; the read under a
  // third spelling then finds "No".
  ASSERT_EQ(registry::WriteString(Key(), "CONFIGURED", "No", registry::View::Native), 0u);
  EXPECT_EQ(registry::ReadValue(Key(), "configured", registry::View::Native), "No\0"s);
  std::string upperKey = Key();
  // The cast keeps bytes above 0x7F from reaching toupper as negative numbers, which is undefined.
  for (char& c : upperKey) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(registry::ReadValue(upperKey, "Configured", registry::View::Native), "No\0"s);
}

TEST_F(RegistryTest, WriteNeverCreatesAKey) {
  const std::string missing = Key() + "\\Missing";
  EXPECT_EQ(registry::WriteString(missing, "Configured", "Working", registry::View::Native),
            platform::kErrorFileNotFound);
  // The refused write must not leave an empty key behind either.
  EXPECT_FALSE(registry::KeyExists(missing, registry::View::Native));
  EXPECT_EQ(registry::ReadValue(missing, "Configured", registry::View::Native), std::nullopt);
}

TEST_F(RegistryTest, RawDwordAndMultiStringValuesKeepTheirBytes) {
  ASSERT_EQ(registry::WriteRaw(Key(), "Bare", registry::ValueType::String, "abc", registry::View::Native), 0u);
  // The narrow interface may add a terminating zero of its own (Windows'
  // ANSI conversion does); the text itself is what counts.
  const auto bare = registry::ReadValue(Key(), "Bare", registry::View::Native);
  ASSERT_TRUE(bare.has_value());
  EXPECT_STREQ(bare->c_str(), "abc");
  // An empty string stored with its terminator is one zero byte; it must come back as that,
  // neither as an absent value nor with a second zero.
  ASSERT_EQ(registry::WriteRaw(Key(), "Empty", registry::ValueType::String, "\0"s, registry::View::Native), 0u);
  EXPECT_EQ(registry::ReadValue(Key(), "Empty", registry::View::Native), "\0"s);
  ASSERT_EQ(registry::WriteDword(Key(), "Count", 0x01020304u, registry::View::Native), 0u);
  // A DWORD is read back as its four raw bytes, lowest first: 0x01020304 gives 04 03 02 01.
  EXPECT_EQ(registry::ReadValue(Key(), "Count", registry::View::Native), "\x04\x03\x02\x01"s);
  // Empty entries are the hard case, since an empty string also marks the end of a multi-string:
  // the reader must not stop at the second item, nor drop the last one.
  const std::vector<std::string> items = {"\\??\\C:\\a", "", "\\??\\C:\\b", ""};
  ASSERT_EQ(registry::WriteMultiString(Key(), "Pending", items, registry::View::Native), 0u);
  EXPECT_EQ(registry::ReadMultiString(Key(), "Pending", registry::View::Native), items);
}

TEST_F(RegistryTest, DeleteValueAndKeyTree) {
  // Creates the missing parent "Child" along with the grandchild.
  ASSERT_EQ(registry::CreateKey(Key() + "\\Child\\Grandchild", registry::View::Native), 0u);
  ASSERT_EQ(registry::WriteString(Key(), "Gone", "soon", registry::View::Native), 0u);
  EXPECT_EQ(registry::DeleteValue(Key(), "Gone", registry::View::Native), 0u);
  EXPECT_EQ(registry::ReadValue(Key(), "Gone", registry::View::Native), std::nullopt);
  // Deleting an absent value is reported as an error, though the exact code is left open.
  EXPECT_NE(registry::DeleteValue(Key(), "Gone", registry::View::Native), 0u);
  // The child still has a subkey here, so the deletion has to work downwards, yet stop short of
  // the parent.
  EXPECT_EQ(registry::DeleteKeyTree(Key() + "\\Child", registry::View::Native), 0u);
  EXPECT_FALSE(registry::KeyExists(Key() + "\\Child\\Grandchild", registry::View::Native));
  EXPECT_TRUE(registry::KeyExists(Key(), registry::View::Native));
}

TEST_F(RegistryTest, ComputerNameIsKnown) {
  const auto name = registry::ReadValue("SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                                        "ComputerName", registry::View::Native);
  ASSERT_TRUE(name.has_value());
  // The size counts the terminating zero, so 1 would mean an empty name.
  EXPECT_GT(name->size(), 1u);
}

// Every operation works in the other view as in the own one; where the
// registry keeps the views apart, the own view sees none of it.
TEST_F(RegistryTest, TheOtherViewKeepsKeysAndValuesOfItsOwn) {
  using registry::View;
  const std::string key = Key() + "\\Installed";
  // Widens byte by byte, which is right only for an ASCII key.
  const std::wstring wideKey(key.begin(), key.end());
  // The key must be created in this view first, or the writes below would fail with file not found
  // where the views are separate.
  ASSERT_EQ(registry::CreateKey(key, View::Other), 0u);
  EXPECT_TRUE(registry::KeyExists(key, View::Other));
  ASSERT_EQ(registry::WriteString(key, "Path", "D:\\Rt", View::Other), 0u);
  EXPECT_EQ(registry::ReadValue(key, "Path", View::Other), "D:\\Rt\0"s);
  EXPECT_EQ(registry::ReadValueWide(wideKey, L"Path", View::Other), std::wstring(L"D:\\Rt\0", 6));
  // Written as binary, not as a string, so no terminating zero may be added and the bytes can be
  // compared exactly.
  ASSERT_EQ(registry::WriteRaw(key, "Bare", registry::ValueType::Binary, "abc", View::Other), 0u);
  EXPECT_EQ(registry::ReadValue(key, "Bare", View::Other), "abc");
  ASSERT_EQ(registry::WriteDword(key, "Count", 7u, View::Other), 0u);
  EXPECT_EQ(registry::ReadValue(key, "Count", View::Other), "\x07\0\0\0"s);
  const std::vector<std::string> items = {"a", "b"};
  ASSERT_EQ(registry::WriteMultiString(key, "List", items, View::Other), 0u);
  EXPECT_EQ(registry::ReadMultiString(key, "List", View::Other), items);
  EXPECT_EQ(registry::DeleteValue(key, "Bare", View::Other), 0u);
  EXPECT_EQ(registry::ReadValue(key, "Bare", View::Other), std::nullopt);
  // With a single store behind both views the key would be visible in either, so these checks
  // apply only where they are separate.
  if (qxtest::SeparateRegistryViews()) {
    EXPECT_FALSE(registry::KeyExists(key, View::Native));
    EXPECT_EQ(registry::ReadValue(key, "Path", View::Native), std::nullopt);
    // The write must fail although the key exists in the other view: it may not fall through to
    // it.
    EXPECT_EQ(registry::WriteString(key, "Path", "D:\\Other", View::Native), platform::kErrorFileNotFound);
  }
  // Removes the scratch key in this view too, and "Installed" with it. It comes last because,
  // where the views are one, this is the fixture's own key.
  EXPECT_EQ(registry::DeleteKeyTree(Key(), View::Other), 0u);
  EXPECT_FALSE(registry::KeyExists(key, View::Other));
}
