/*
 * Exercises the runtime's number parser, its KQString buffer and its KQStringList through free
 * functions that take the object as first argument. Small wrapper structs pair Construct with
 * Destruct, so an object is released even when an ASSERT leaves a test early. The parser's results
 * depend on the thread's locale, which a guard sets for one scope and then puts back. The registry
 * test writes its own key under the current user, reads it through a string and deletes it at the
 * end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "ovk751rt.h"

namespace {

// The thread's locale for one test; the parser reads it on every call.
class ThreadLocale {
 public:
  // The initialiser reads the old locale before the body replaces it; in the other order the
  // destructor would restore the test's own locale.
  explicit ThreadLocale(LCID lcid) : saved_(GetThreadLocale()) { SetThreadLocale(lcid); }
  ~ThreadLocale() { SetThreadLocale(saved_); }

 private:
  LCID saved_;
};

constexpr LCID kGerman = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
constexpr LCID kEnglish = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

TEST(StringToDouble, TakesThePointAndTheLocaleSeparator) {
  // The parser skips leading blanks, takes the longest prefix that forms a number and yields 0
  // when there is none: "12kHz" gives 12, and "1,5,3" stops at the second comma with 1.5. An
  // exponent counts only when digits follow it, so "1e" and "1e+" both give 1.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"7,1", 7.1},    {"7.1", 7.1},     {"-2,5", -2.5}, {"+3", 3.0},     {"  42", 42.0},   {"", 0.0},
      {"abc", 0.0},    {"-", 0.0},       {",5", 0.5},    {"12kHz", 12.0}, {"1,5,3", 1.5},   {"5-", 5.0},
      {"1e3", 1000.0}, {"2,5E-1", 0.25}, {"1e", 1.0},    {"1e+", 1.0},    {"0,0001", 1e-4},
  };
  ThreadLocale comma(kGerman);
  char sep[4] = {};
  // An ASSERT, because without a comma as separator the cases below would fail for a reason
  // outside the parser.
  ASSERT_GT(GetLocaleInfoA(GetThreadLocale(), LOCALE_SDECIMAL, sep, sizeof sep), 0);
  ASSERT_EQ(sep[0], ',') << "the comma locale is not available";
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(StringToDouble(c.text), c.value) << '"' << c.text << '"';
  // Too large a value becomes a signed infinity and too small a one becomes zero; neither involves
  // rounding, so the comparison is exact.
  EXPECT_EQ(StringToDouble("1e999"), HUGE_VAL);
  EXPECT_EQ(StringToDouble("-1e999"), -HUGE_VAL);
  EXPECT_EQ(StringToDouble("1e-999"), 0.0);
  EXPECT_EQ(StringToDouble(nullptr), 0.0);
}

TEST(StringToDouble, WithAPointLocaleACommaEndsTheNumber) {
  ThreadLocale point(kEnglish);
  EXPECT_DOUBLE_EQ(StringToDouble("7.1"), 7.1);
  // Under the German locale the same text reads as 7.1.
  EXPECT_DOUBLE_EQ(StringToDouble("7,1"), 7.0);
}

// str() takes the stored length and does not look for the terminator, which is why tests compare
// strlen with the length separately.
struct Text {
  Text() { KQString_Construct(&s); }
  ~Text() { KQString_Destruct(&s, 0); }
  std::string str() const { return std::string(s.text, s.length); }
  KQString s;
};

TEST(KQString, StartsEmptyAndAppendsReturningItself) {
  Text t;
  // An empty string still points at a terminator, so its text can go to C functions without a null
  // check.
  ASSERT_NE(t.s.text, nullptr);
  EXPECT_STREQ(t.s.text, "");
  EXPECT_EQ(KQString_Add_String(&t.s, "abc"), &t.s);
  EXPECT_EQ(KQString_Add_Character(&t.s, 'd'), &t.s);
  Text other;
  KQString_Set_String(&other.s, "-xyz");
  EXPECT_EQ(KQString_Add_KQString(&t.s, &other.s), &t.s);
  EXPECT_EQ(t.str(), "abcd-xyz");
  EXPECT_EQ(strlen(t.s.text), t.s.length);
  // Long texts grow the block and stay terminated.
  for (int i = 0; i < 100; ++i) KQString_Add_String(&t.s, "0123456789");
  // "abcd-xyz" has 8 characters and the loop adds 100 times 10, which makes 1008.
  EXPECT_EQ(t.s.length, 1008u);
  EXPECT_EQ(strlen(t.s.text), 1008u);
  KQString_Set_KQString(&other.s, &t.s);
  EXPECT_EQ(other.str(), t.str());
}

TEST(KQString, AppendsAndSetsFromItsOwnText) {
  Text t;
  KQString_Set_String(&t.s, "abcdef");
  // Source and destination share one block here. Growing must not lose the old text before it has
  // been copied.
  KQString_Add_KQString(&t.s, &t.s);
  EXPECT_EQ(t.str(), "abcdefabcdef");
  // Offset 10 in the 12 characters "abcdefabcdef" is the final "ef". The pointer leads into the
  // block that the append may have to replace.
  KQString_Add_String(&t.s, t.s.text + 10);
  EXPECT_EQ(t.str(), "abcdefabcdefef");
  // The text now has 14 characters, so offset 12 is again "ef", and the source lies inside the
  // buffer being overwritten.
  KQString_Set_String(&t.s, t.s.text + 12);
  EXPECT_EQ(t.str(), "ef");
  KQString_Set_KQString(&t.s, &t.s);
  EXPECT_EQ(t.str(), "ef");
}

TEST(KQString, IntegersInBothBasesWithMinimumDigits) {
  // The digits field is a minimum that leaves out the sign: -7 with 3 gives "-007", while 1234
  // with 2 keeps its four digits. Base 16 shows the two's complement at the function's width, so
  // -1 is eight F's in 32 bits and sixteen in 64. The two minimum values matter because their
  // magnitude does not fit the signed type.
  struct Case {
    int64_t value;
    int32_t base, digits;
    bool wide;
    const char* text;
  } cases[] = {
      {7, 10, 2, false, "07"},
      {-7, 10, 3, false, "-007"},
      {0, 10, 0, false, "0"},
      {1234, 10, 2, false, "1234"},
      {INT32_MIN, 10, 0, false, "-2147483648"},
      {255, 16, 0, false, "FF"},
      {255, 16, 4, false, "00FF"},
      {-1, 16, 0, false, "FFFFFFFF"},
      {5, 10, 3, true, "005"},
      {-1, 16, 0, true, "FFFFFFFFFFFFFFFF"},
      {INT64_MIN, 10, 0, true, "-9223372036854775808"},
      {10000000000LL, 10, 0, true, "10000000000"},
  };
  for (const Case& c : cases) {
    Text t;
    // The leading "<" shows that the digits are appended and do not replace the text.
    KQString_Set_String(&t.s, "<");
    KQString* r = c.wide ? KQString_Add_Integer64(&t.s, c.value, c.base, c.digits)
                         : KQString_Add_Integer(&t.s, static_cast<int32_t>(c.value), c.base, c.digits);
    EXPECT_EQ(r, &t.s);
    EXPECT_EQ(t.str(), std::string("<") + c.text) << c.value << " base " << c.base;
  }
}

// Positions beyond the text are clamped: nothing is read or written outside it.
TEST(KQString, PositionsAreClampedToTheText) {
  // For a range, b is the first position kept: 1, 3 turns "abcdef" into "aef". An end past the
  // text is cut to its length, and a start at the end or behind b deletes nothing. For an
  // insertion b is the character; the other two operations ignore it.
  struct Case {
    const char* op;
    uint32_t a, b;
    const char* result;
  } cases[] = {
      {"range", 1, 3, "aef"},        {"range", 2, 100, "ab"},       {"range", 6, 9, "abcdef"},
      {"range", 4, 2, "abcdef"},     {"char", 0, 0, "bcdef"},       {"char", 6, 0, "abcdef"},
      {"insert", 0, 'X', "Xabcdef"}, {"insert", 3, 'X', "abcXdef"}, {"insert", 99, 'X', "abcdefX"},
      {"truncate", 2, 0, "ab"},      {"truncate", 99, 0, "abcdef"}, {"truncate", 0, 0, ""},
  };
  for (const Case& c : cases) {
    Text t;
    KQString_Set_String(&t.s, "abcdef");
    // As a std::string the name is compared by content; == on two char pointers would compare
    // addresses.
    const std::string op = c.op;
    KQString* r = op == "range"    ? KQString_Delete_Range(&t.s, c.a, c.b)
                  : op == "char"   ? KQString_Delete_Character(&t.s, c.a)
                  : op == "insert" ? KQString_Insert_Character(&t.s, c.a, static_cast<char>(c.b))
                                   : KQString_Truncate(&t.s, c.a);
    EXPECT_EQ(r, &t.s);
    EXPECT_EQ(t.str(), c.result) << op << ' ' << c.a << ' ' << c.b;
    EXPECT_EQ(strlen(t.s.text), t.s.length);
  }
  // With no text, the insertion at 3 is clamped to position 0.
  Text empty;
  KQString_Delete_Range(&empty.s, 0, 5);
  KQString_Truncate(&empty.s, 0);
  KQString_Insert_Character(&empty.s, 3, 'a');
  EXPECT_EQ(empty.str(), "a");
}

TEST(KQString, ReadsAStringValueOfTheRegistry) {
  const char* key = "Software\\OVK751RtTest";
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  // The size includes the terminator: 11 characters and the zero make 12.
  RegSetValueExA(k, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("C:\\Plugins\\"), 12);
  // Stored without a terminator: still read whole, nothing beyond it.
  RegSetValueExA(k, "Bare", 0, REG_SZ, reinterpret_cast<const BYTE*>("xyz"), 3);
  const DWORD number = 5;
  // A value of another type, which the string reader has to refuse.
  RegSetValueExA(k, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(k);

  Text t;
  EXPECT_EQ(KQString_Set_FromRegistry(&t.s, HKEY_CURRENT_USER, key, "Path"), 1);
  EXPECT_EQ(t.str(), "C:\\Plugins\\");
  EXPECT_EQ(KQString_Set_FromRegistry(&t.s, HKEY_CURRENT_USER, key, "Bare"), 1);
  EXPECT_EQ(t.str(), "xyz");
  // A known text goes in first, so that the three failing reads below can be seen to leave it
  // alone.
  KQString_Set_String(&t.s, "default");
  EXPECT_EQ(KQString_Set_FromRegistry(&t.s, HKEY_CURRENT_USER, key, "Missing"), 0);
  EXPECT_EQ(KQString_Set_FromRegistry(&t.s, HKEY_CURRENT_USER, key, "Number"), 0);
  EXPECT_EQ(KQString_Set_FromRegistry(&t.s, HKEY_CURRENT_USER, "Software\\OVK751RtNoSuchKey", "Path"), 0);
  EXPECT_EQ(t.str(), "default");
  // RegDeleteKeyA takes the values along with the key, but it works only on a key without subkeys,
  // as this one is.
  RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

struct List {
  List() { KQStringList_Construct(&l); }
  ~List() { KQStringList_Destruct(&l, 0); }
  std::vector<std::string> all() const {
    std::vector<std::string> v;
    // The index stays below the count because Get returns null past the end, and a std::string
    // cannot be built from null.
    for (int32_t i = 0; i < KQStringList_Count(&l); ++i) v.push_back(KQStringList_Get(&l, i));
    return v;
  }
  KQStringList l;
};

using Names = std::vector<std::string>;

TEST(KQStringList, AppendsCopiesFindsReplacesAndRemoves) {
  List list;
  char name[] = "Speakers";
  const char* stored = KQStringList_Add_String(&list.l, name);
  name[0] = 'X';  // the list holds its own copy
  EXPECT_STREQ(stored, "Speakers");
  KQStringList_Add_String(&list.l, "Line in");
  // An empty text is a full entry: it counts, and IndexOf finds it at 2.
  KQStringList_Add_String(&list.l, "");
  EXPECT_EQ(list.all(), (Names{"Speakers", "Line in", ""}));
  EXPECT_EQ(KQStringList_IndexOf(&list.l, "Line in"), 1);
  // The search heeds case, unlike the sort order tested below.
  EXPECT_EQ(KQStringList_IndexOf(&list.l, "line in"), -1);
  EXPECT_EQ(KQStringList_IndexOf(&list.l, ""), 2);
  EXPECT_STREQ(KQStringList_Replace_Index(&list.l, 1, "Mic"), "Mic");
  // Index 3 equals the count, so there is no entry to replace; the call returns null and appends
  // nothing.
  EXPECT_EQ(KQStringList_Replace_Index(&list.l, 3, "none"), nullptr);
  EXPECT_EQ(KQStringList_Remove(&list.l, 0), 0);
  // The first removal left two entries, so index 2 is now just past the end.
  EXPECT_EQ(KQStringList_Remove(&list.l, 2), -1);
  EXPECT_EQ(KQStringList_Remove(&list.l, -1), -1);
  EXPECT_EQ(list.all(), (Names{"Mic", ""}));
  EXPECT_EQ(KQStringList_Get(&list.l, 2), nullptr);
  KQStringList_Clear(&list.l);
  EXPECT_EQ(KQStringList_Count(&list.l), 0);
}

TEST(KQStringList, SortingSortsNowAndPlacesNewEntriesWhileEntriesKeepTheirAddresses) {
  List list;
  // The returned pointers are kept to compare addresses later: sorting and growth may move an
  // entry's position but not its text.
  const char* pear = KQStringList_Add_String(&list.l, "pear");
  const char* apple = KQStringList_Add_String(&list.l, "Apple");
  KQStringList_Add_String(&list.l, "fig");
  KQStringList_Sorting(&list.l, 1);
  EXPECT_EQ(list.all(), (Names{"Apple", "fig", "pear"}));
  for (const char* s : {"banana", "zucchini", "apple", "cherry", "a"}) KQStringList_Add_String(&list.l, s);
  // The order ignores case, since plain byte order would put "Apple" before "a". The equal texts
  // "Apple" and "apple" stay in the order they were added.
  EXPECT_EQ(list.all(), (Names{"a", "Apple", "apple", "banana", "cherry", "fig", "pear", "zucchini"}));
  EXPECT_EQ(KQStringList_Get(&list.l, 1), apple);
  EXPECT_EQ(KQStringList_Get(&list.l, 6), pear);
  // A replacement is placed by its new text: "date" takes over from "a" at index 0 and ends up at
  // index 4.
  KQStringList_Replace_Index(&list.l, 0, "date");
  EXPECT_EQ(list.all(), (Names{"Apple", "apple", "banana", "cherry", "date", "fig", "pear", "zucchini"}));
  // Turning sorting off keeps the present order and makes additions go to the end; sorted, "b"
  // would stand before "banana".
  KQStringList_Sorting(&list.l, 0);
  KQStringList_Add_String(&list.l, "b");
  EXPECT_EQ(list.all().back(), "b");
  // Many entries: the pointer array grows, the texts stay where they were.
  for (int i = 0; i < 200; ++i) KQStringList_Add_String(&list.l, std::to_string(i).c_str());
  EXPECT_EQ(KQStringList_Get(&list.l, 0), apple);
  // Eight sorted entries and "b" come first, so "0" is at index 9 and "199" at 208.
  EXPECT_EQ(KQStringList_IndexOf(&list.l, "199"), 208);
}

}  // namespace
