#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/posix/hive.h"
#include "platform/syserror.h"
#include "tests/support/testsupport.h"

using platform::posix::Hive;
using platform::posix::HiveParseError;
using std::string_literals::operator""s;

TEST(HiveFormat, ValuesSurviveAWriteAndReadBack) {
  Hive hive;
  platform::posix::HiveKey& key = hive.CreateKey("SOFTWARE\\Quenmar\\Test");
  Hive::SetValue(key, "Path", 1, "C:\\Program Files\\\"q\"\0"s);
  // This string has no terminating zero. The quoted form cannot show that, so it must be written
  // as hex(1), the seven bytes 6e to 6f below, or the read back would gain a zero.
  Hive::SetValue(key, "Bare", 1, "no zero");
  // A raw line break inside a value must survive a format that is itself read line by line.
  Hive::SetValue(key, "Lines", 1, "a\nb\0"s);
  Hive::SetValue(key, "", 1, "default\0"s);
  Hive::SetValue(key, "Count", 4, "\x2a\0\0\0"s);
  Hive::SetValue(key, "Blob", 3, std::string(100, '\xff'));
  // The list holds an empty string between a and b, so a reader that stopped at the first double
  // zero would lose b.
  Hive::SetValue(key, "List", 7, "a\0\0b\0\0\0"s);
  const std::string text = hive.Serialize();
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
  // Only the Test key was created by name; its parent must get a section of its own.
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quenmar]\n"), std::string::npos);
  EXPECT_NE(text.find("\"Path\"=\"C:\\\\Program Files\\\\\\\"q\\\"\"\n"), std::string::npos);
  // A dword is stored low byte first, so the bytes 2a 00 00 00 are written as 0000002a.
  EXPECT_NE(text.find("\"Count\"=dword:0000002a\n"), std::string::npos);
  EXPECT_NE(text.find("\"Bare\"=hex(1):6e,6f,20,7a,65,72,6f\n"), std::string::npos);

  HiveParseError error;
  const auto back = Hive::Parse(text, &error);
  ASSERT_TRUE(back.has_value()) << error.line << ": " << error.reason;
  // The path is looked up in another letter case than it was created with.
  const auto* readKey = back->FindKey("software\\QUENMAR\\test");
  ASSERT_NE(readKey, nullptr);
  for (const auto& value : key.values) {
    const auto* read = Hive::FindValue(*readKey, value.name);
    ASSERT_NE(read, nullptr) << value.name;
    EXPECT_EQ(read->type, value.type) << value.name;
    EXPECT_EQ(read->data, value.data) << value.name;
  }
}

TEST(HiveFormat, MalformedTextIsRejectedWithItsLine) {
  const struct {
    const char* text;
    int line;
  } cases[] = {
      {"", 1},
      {"REGEDIT5\n", 1},
      {"REGEDIT4\n\n\"Name\"=\"outside a key\"\n", 3},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n", 2},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\n", 2},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"A\"=\"unterminated\n", 3},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"A\"=dword:123456789\n", 3},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"A\"=hex:0g\n", 3},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"A\"=\"bad \\q escape\"\n", 3},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"A\" \"no equals\"\n", 3},
  };
  for (const auto& c : cases) {
    HiveParseError error;
    EXPECT_FALSE(Hive::Parse(c.text, &error).has_value()) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
  }
}

TEST(HiveFormat, ContinuedHexListsAndCrLfLinesAreRead) {
  HiveParseError error;
  const auto hive = Hive::Parse(
      "REGEDIT4\r\n\r\n; a comment\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n\"A\"=hex(2):41,\\\r\n  "
      "42,00\r\n@=\"d\"\r\n",
      &error);
  ASSERT_TRUE(hive.has_value()) << error.line << ": " << error.reason;
  const auto* key = hive->FindKey("SOFTWARE\\X");
  ASSERT_NE(key, nullptr);
  // The backslash at the line's end joins the two halves of the list: 41 and then 42,00 give A, B
  // and a zero.
  EXPECT_EQ(Hive::FindValue(*key, "A")->data, "AB\0"s);
  EXPECT_EQ(Hive::FindValue(*key, "A")->type, 2u);
  // The @ entry is the key's default value, found under the empty name. A quoted string gains its
  // terminating zero on reading, so d becomes two bytes.
  EXPECT_EQ(Hive::FindValue(*key, "")->data, "d\0"s);
  EXPECT_NE(hive->FindKey("SOFTWARE"), nullptr);  // parents exist
}

TEST(NativePath, WindowsFormsMapIntoTheEmulatedMachine) {
  // Drive paths land below this root in a folder named after the lower-case drive letter, so
  // C:relative starts at the top of drive_c. Paths without a drive letter only have their
  // backslashes turned and stay outside the root.
  qxtest::ScopedEnv root("QX_SYSTEM_ROOT", std::string("/srv/machine"));
  const struct {
    const char* windows;
    const char* native;
  } cases[] = {
      {"D:\\Rt\\etc\\ldap.conf", "/srv/machine/drive_d/Rt/etc/ldap.conf"},
      {"D:/Rt\\etc\\ldap.conf", "/srv/machine/drive_d/Rt/etc/ldap.conf"},
      {"c:", "/srv/machine/drive_c"},
      {"C:relative", "/srv/machine/drive_c/relative"},
      {"/tmp/x\\y", "/tmp/x/y"},
      {"relative\\file", "relative/file"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::files::NativePath(c.windows), c.native) << c.windows;
}

// Texts are compared whole, with the line end that Windows puts after each message.
TEST(SystemErrorText, TextsAreThoseOfWindows) {
  const struct {
    uint32_t code;
    const char* text;
  } cases[] = {
      {0, "The operation completed successfully.\r\n"},
      {2, "The system cannot find the file specified.\r\n"},
      {3, "The system cannot find the path specified.\r\n"},
      {5, "Access is denied.\r\n"},
      {6, "The handle is invalid.\r\n"},
      {8, "Not enough memory resources are available to process this command.\r\n"},
      {87, "The parameter is incorrect.\r\n"},
      {183, "Cannot create a file when that file already exists.\r\n"},
      {234, "More data is available.\r\n"},
      {259, "No more data is available.\r\n"},
      {1009, "The configuration registry database is corrupt.\r\n"},
      {1053, "The service did not respond to the start or control request in a timely fashion.\r\n"},
      {1056, "An instance of the service is already running.\r\n"},
      {1058,
       "The service cannot be started, either because it is disabled or because it has no enabled devices associated "
       "with it.\r\n"},
      {1060, "The specified service does not exist as an installed service.\r\n"},
      {1061, "The service cannot accept control messages at this time.\r\n"},
      {1062, "The service has not been started.\r\n"},
      {1072, "The specified service has been marked for deletion.\r\n"},
      {1073, "The specified service already exists.\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::SystemErrorText(c.code), c.text) << c.code;
}

// Keys are found by their path in any letter case, also after a subtree has
// gone and in a copy of the hive.
TEST(HiveIndex, FindsKeysInAnyCaseAfterDeletionsAndCopies) {
  platform::posix::Hive hive;
  for (int i = 0; i < 50; ++i) hive.CreateKey("SOFTWARE\\Vendor\\Key" + std::to_string(i));
  hive.CreateKey("SYSTEM\\Select");
  // Key49 and Select were created after Key7, so an index left stale by this deletion would show
  // in the lookups below.
  ASSERT_TRUE(hive.DeleteKeyTree("software\\VENDOR\\key7"));
  EXPECT_EQ(hive.FindKey("SOFTWARE\\Vendor\\Key7"), nullptr);
  // The copy is taken after the deletion, and both hives must then answer alike.
  const platform::posix::Hive copy = hive;
  for (const platform::posix::Hive* h : {static_cast<const platform::posix::Hive*>(&hive), &copy}) {
    ASSERT_NE(h->FindKey("software\\vendor\\KEY49"), nullptr);
    // A lookup ignores case, but the key keeps the spelling it was created with.
    EXPECT_EQ(h->FindKey("software\\vendor\\KEY49")->path, "SOFTWARE\\Vendor\\Key49");
    // Backslashes around the path are ignored.
    ASSERT_NE(h->FindKey("\\system\\select\\"), nullptr);
    EXPECT_EQ(h->FindKey("system\\select")->path, "SYSTEM\\Select");
  }
  // Creating a key that exists must return that same object, not a second key that differs only in
  // case; hence the comparison of addresses.
  EXPECT_EQ(&hive.CreateKey("Software\\Vendor\\Key3"), hive.FindKey("SOFTWARE\\Vendor\\Key3"));
}
