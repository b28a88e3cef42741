/*
 * Checks that isReadOnlyData says yes for /usr and the folders below it, and no for paths that
 * merely resemble it or lie elsewhere.
 */
#include <gtest/gtest.h>

#include "files/append_place.h"
#include "support/case_name.h"

namespace kelpin {
namespace {

using test::PrintTo;

struct FolderCase {
    const char* name;
    const char* folder;
    bool readOnlyData;
};

class ReadOnlyData : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ReadOnlyData, IsUsrAndWhatLiesBelow) { EXPECT_EQ(isReadOnlyData(GetParam().folder), GetParam().readOnlyData); }

// A plain prefix match would wrongly take /usrdata/lists, and a search for a usr component
// anywhere would take /home/u/usr/lists; the root is above /usr, not below it, so it too must give
// false.
INSTANTIATE_TEST_SUITE_P(Folders, ReadOnlyData,
                         ::testing::Values(FolderCase{"Usr", "/usr", true},
                                           FolderCase{"TheSample", "/usr/share/doc/kelpin/examples", true},
                                           FolderCase{"UsrLocal", "/usr/local/share/bbs", true},
                                           FolderCase{"ANameThatStartsLikeIt", "/usrdata/lists", false},
                                           FolderCase{"UsrFurtherDown", "/home/u/usr/lists", false},
                                           FolderCase{"TheRoot", "/", false},
                                           FolderCase{"Srv", "/srv/bbs/files", false}),
                         test::caseName);

}  // namespace
}  // namespace kelpin
