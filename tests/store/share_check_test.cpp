// The check of a shared folder, on folders of this machine.
#include "store/share_check.h"

#include <gtest/gtest.h>

#include "store_test_util.h"

using store_test::TempDir;

// A freshly made temporary folder must pass every item of the report; each failing item is named
// by its what and detail, and besides passed() the text must carry the positive verdict. The check
// must also remove its own scratch file.
TEST(ShareCheck, ALocalFolderPassesEveryItem) {
  TempDir dir;
  store::ShareCheckReport report = store::check_shared_folder(dir.path());
  ASSERT_GE(report.items.size(), 6u);
  for (const auto& item : report.items) EXPECT_TRUE(item.passed) << item.what << ": " << item.detail;
  EXPECT_TRUE(report.passed());
  EXPECT_NE(report.text().find("Verdict: the folder can be shared"), std::string::npos) << report.text();
  // The scratch file is gone afterwards.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The path names a folder inside the temporary one that is never created, so the check must fail
// and its text must show both a FAILED item and the negative verdict.
TEST(ShareCheck, AMissingFolderFailsWithItsReason) {
  TempDir dir;
  store::ShareCheckReport report = store::check_shared_folder(dir / "missing");
  EXPECT_FALSE(report.passed());
  EXPECT_NE(report.text().find("FAILED"), std::string::npos);
  EXPECT_NE(report.text().find("NOT fit for sharing"), std::string::npos) << report.text();
}
