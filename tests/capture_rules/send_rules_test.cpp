// The edit/send action's portable rules: the target list (sorted without case, at most 32
// Send To entries, never past its 34 places), the send file's name and place, and the
// commands given to Word.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "capture/rules/send_rules.h"

namespace {

// Gathers the names in list order so that a whole ordering can be checked with one comparison.
std::vector<std::string> Names(const SendTargetList& list) {
  std::vector<std::string> names;
  for (size_t i = 0; i < list.Count(); ++i) names.push_back(list.At(i).name);
  return names;
}

// The four Send To entries are added, then the built-ins, then the list is sorted. Case is folded,
// so "Beta" falls between "alpha" and "MS Word". Names whose bytes lie above ASCII sort after
// every ASCII name.
TEST(SendTargets, SortedWithoutCaseBuiltInsAmongThem) {
  SendTargetList list;
  // Each entry gets the address of the slot matching its insertion position. After sorting, itemId
  // shows where the entry started.
  int ids[4] = {};
  for (const char* name : {"zeta", "Beta", "alpha", "邮件收件人"}) {
    // Count() before each add runs 0, 1, 2, 3, so it serves both as the slot index and as the icon
    // index.
    ASSERT_TRUE(list.AddSendToEntry(name, &ids[list.Count()], static_cast<int32_t>(list.Count())));
  }
  list.AddBuiltIns();
  list.SortByName();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "Beta", "MS Word", "zeta", "图像编辑器",
                                                   "邮件收件人"}));
  // Beta was added second (slot 1, icon 1), so these checks show that the sort moves every field
  // together with its name.
  const SendTargetEntry& beta = list.At(1);
  EXPECT_EQ(beta.kind, TargetKind::kSendTo);
  EXPECT_EQ(beta.itemId, &ids[1]);
  EXPECT_EQ(beta.iconIndex, 1);
  // The built-in Word entry carries no item id and icon 11, and the image editor carries icon 2.
  // Both come from AddBuiltIns, not from the caller.
  const SendTargetEntry& word = list.At(2);
  EXPECT_EQ(word.kind, TargetKind::kWord);
  EXPECT_EQ(word.itemId, nullptr);
  EXPECT_EQ(word.iconIndex, 11);
  const SendTargetEntry& editor = list.At(4);
  EXPECT_EQ(editor.kind, TargetKind::kImageEditor);
  EXPECT_EQ(editor.iconIndex, 2);
}

// The three names are equal once case is folded, so they must stay in the order they were added.
// The item pointers play no part in the order.
TEST(SendTargets, EqualNamesKeepTheirOrder) {
  SendTargetList list;
  int first = 0;
  int second = 0;
  list.AddSendToEntry("Disk", &second, 0);
  list.AddSendToEntry("disk", &first, 0);
  list.AddSendToEntry("DISK", &first, 0);
  list.SortByName();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Disk", "disk", "DISK"}));
}

// Of 40 offers only the first 32 are taken. The two built-ins then fill the list to
// kSendTargetsMax, and a further AddBuiltIns has no room.
TEST(SendTargets, AtMostThirtyTwoSendToEntriesAndThirtyFourInAll) {
  SendTargetList list;
  std::vector<std::string> offered;
  for (int i = 0; i < 40; ++i) {
    // Adding 100 gives every suffix three digits, so the names sort in the order they were
    // offered.
    std::string name = "entry" + std::to_string(100 + i);
    bool added = list.AddSendToEntry(name, nullptr, i);
    EXPECT_EQ(added, i < 32) << name;
    if (added) offered.push_back(name);
  }
  list.AddBuiltIns();
  list.AddBuiltIns();  // a second time finds no room
  list.SortByName();
  ASSERT_EQ(list.Count(), kSendTargetsMax);
  std::vector<std::string> names = Names(list);
  // Every "entry…" name starts with 'e', which folds below 'm', so all 32 Send To entries come
  // before both built-ins.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 32), offered);
  EXPECT_EQ(names[32], "MS Word");
  EXPECT_EQ(names[33], "图像编辑器");
}

// An empty name is refused. A longer name is cut to kTargetNameBytes - 1 bytes, and a character
// that would straddle the cut is dropped whole rather than split.
TEST(SendTargets, EmptyNamesAreSkippedAndLongOnesCut) {
  SendTargetList list;
  EXPECT_FALSE(list.AddSendToEntry("", nullptr, 0));
  // 258 ASCII bytes and a GBK character: the character would end past byte 259.
  std::string longName = std::string(258, 'a') + "图";
  ASSERT_TRUE(list.AddSendToEntry(longName, nullptr, 0));
  EXPECT_EQ(std::string(list.At(0).name), std::string(258, 'a'));
  ASSERT_TRUE(list.AddSendToEntry(std::string(300, 'b'), nullptr, 0));
  EXPECT_EQ(std::strlen(list.At(1).name), kTargetNameBytes - 1);
}

// Without sorting, the built-ins follow "Desktop" in the order AddBuiltIns appends them, which
// puts MS Word at 2. FindWithoutCase still needs the whole name, so "Desk" is not found.
TEST(SendTargets, FindExactAndWithoutCase) {
  SendTargetList list;
  list.AddSendToEntry("Desktop", nullptr, 0);
  list.AddBuiltIns();
  EXPECT_EQ(list.FindExact("Desktop"), 0);
  EXPECT_EQ(list.FindExact("desktop"), -1);
  EXPECT_EQ(list.FindExact("MS Word"), 2);
  EXPECT_EQ(list.FindExact(kAskForTarget), -1);
  EXPECT_EQ(list.FindWithoutCase("DESKTOP"), 0);
  EXPECT_EQ(list.FindWithoutCase("ms word"), 2);
  EXPECT_EQ(list.FindWithoutCase("Desk"), -1);
}

// Only the sign is specified. '[' lies between 'Z' and 'a', so the result shows that letters are
// folded to lower case. A proper prefix sorts first, and bytes above ASCII compare as greater.
TEST(SendTargets, CompareWithoutCase) {
  struct {
    const char* a;
    const char* b;
    int sign;
  } const cases[] = {
      {"abc", "ABC", 0}, {"abc", "abd", -1}, {"ABD", "abc", 1}, {"ab", "abc", -1},
      {"Z", "图", -1},   {"[", "a", -1},     {"[", "A", -1},    {"图像", "图像", 0},
      {"_x", "Ax", -1},  // letters fold to lower case, after the signs between
  };
  for (const auto& c : cases) {
    int result = CompareWithoutCase(c.a, c.b);
    int sign = result < 0 ? -1 : result > 0 ? 1 : 0;
    EXPECT_EQ(sign, c.sign) << c.a << " vs " << c.b;
  }
}

// A name whose end is not one of the listed picture types (checked without case) gets ".png".
// "jpeg" is not among those types, an empty name becomes ".png", and a bare "png" is left as it
// is.
TEST(SendFile, ExtensionAppendedUnlessAPictureType) {
  struct {
    const char* name;
    const char* kept;
  } const cases[] = {
      {"shot", "shot.png"},
      {"shot.gif", "shot.gif"},
      {"SHOT.JPG", "SHOT.JPG"},
      {"a.tif", "a.tif"},
      {"a.bmp", "a.bmp"},
      {"shot.jpeg", "shot.jpeg.png"},
      {"notes.txt", "notes.txt.png"},
      {"", ".png"},
      {"png", "png"},
      {"Scrivel.bmp", "Scrivel.bmp"},
  };
  for (const auto& c : cases) {
    char name[kTargetNameBytes] = {};
    std::strcpy(name, c.name);
    EnsureSendExtension(name, sizeof name);
    EXPECT_STREQ(name, c.kept) << c.name;
  }
}

// 256 bytes plus ".png" plus the zero needs 261 bytes, which does not fit, so the name is
// untouched. 255 + 4 + 1 = 260 fits exactly.
TEST(SendFile, NoRoomForTheExtensionLeavesTheName) {
  char name[kTargetNameBytes] = {};
  std::memset(name, 'n', 256);  // 256 bytes and the zero: ".png" needs 4 more
  EnsureSendExtension(name, sizeof name);
  EXPECT_EQ(std::strlen(name), 256u);
  std::memset(name, 'n', 255);
  // The buffer still holds 256 'n's, so the zero moves in by one.
  name[255] = '\0';
  EnsureSendExtension(name, sizeof name);
  EXPECT_EQ(std::string(name), std::string(255, 'n') + ".png");
}

// A name starting with a letter and a colon is kept as given, even a drive-relative one. Any other
// name is simply appended to the folder, so a leading "\\" yields a run of backslashes.
TEST(SendFile, PathWithDriveLetterElseTemporaryFolder) {
  struct {
    const char* name;
    const char* path;
  } const cases[] = {
      {"shot.png", "C:\\Temp\\shot.png"},
      {"D:\\out\\shot.jpg", "D:\\out\\shot.jpg"},
      {"z:relative.gif", "z:relative.gif"},
      {"sub\\shot.gif", "C:\\Temp\\sub\\shot.gif"},
      {"\\\\server\\share\\x.png", "C:\\Temp\\\\\\server\\share\\x.png"},
      {"x", "C:\\Temp\\x"},
  };
  for (const auto& c : cases) EXPECT_EQ(SendFilePath(c.name, "C:\\Temp\\"), c.path) << c.name;
}

// Quotes are added only when the path contains a space.
TEST(SendFile, EditorGetsThePathAsOneArgument) {
  EXPECT_EQ(EditorParameters("C:\\Temp\\shot.png"), "C:\\Temp\\shot.png");
  EXPECT_EQ(EditorParameters("D:\\my shots\\shot.png"), "\"D:\\my shots\\shot.png\"");
}

// A new document is needed when fewer than two tabs appear. Counting stops at the given size or at
// the first zero byte, whichever comes first.
TEST(WordCommands, NewDocumentWithFewerThanTwoTabs) {
  struct {
    std::string topics;
    bool fileNew;
  } const cases[] = {
      {"System", true},
      {"System\tDocument1", true},
      {"System\tDocument1\tDocument2", false},
      {"System\tA\tB\tC", false},
      {std::string("System\tA\0\tB\tC", 14), true},  // counting stops at the zero
      {"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordNeedsNewDocument(c.topics.data(), c.topics.size()), c.fileNew) << c.topics;
  }
}

// The path is quoted and followed by ",1" inside brackets. The length check pins kFileNewCommand
// at nine characters plus its zero.
TEST(WordCommands, InsertPicture) {
  EXPECT_EQ(InsertPictureCommand("C:\\users\\me\\Temp\\shot.png"),
            "[InsertPicture (\"C:\\users\\me\\Temp\\shot.png\",1)]");
  EXPECT_EQ(std::strlen(kFileNewCommand) + 1, 10u);
}

}  // namespace
