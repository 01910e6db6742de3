// Status data written by every version of the player is restored at start-up: the status
// variables always, the image cache flag from version 101, the status tables from 103; a status
// entry that cannot be read stops the start-up naming the entry and the offset.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "params/dbs/table_saves.h"
#include "support/session_title.h"
#include "support/status_entry.h"

namespace kest::testing {
namespace {

using ::testing::HasSubstr;

constexpr char kStart[] =
    "VarNew kept, type: int, value: 42, scope: status\n"
    "Calc DBCreateTable(\"shelf\", TRUE)\n"
    "Wait 100000\n";

class StatusEntryTest : public ::testing::Test {
 protected:
  // The blocks of the status data a player has after the start page ran.
  StatusBlocks PlayedBlocks() {
    title_.RemoveSave();
    auto session = title_.Start();
    title_.Play(*session, 2);
    session->Scene().SetDither(true);  // what "@CGDither" sets in a window
    StatusBlocks blocks;
    ByteWriter variables, marks, tables;
    session->Params().SaveStatus(variables);
    session->Scene().SaveReadMarks(marks);
    session->Functions().TableSaves().SaveToStream(tables, TablePart::Status);
    blocks = {variables.Take(), marks.Take(), session->Scene().Dither(), tables.Take()};
    return blocks;
  }

  SessionTitle title_{{{"start.kss", kStart}}};
};

TEST_F(StatusEntryTest, EveryVersionRestoresWhatItHolds) {
  const StatusBlocks blocks = PlayedBlocks();
  ASSERT_TRUE(blocks.image_cache);
  for (const std::int32_t version : {0, 100, 101, 102, 103}) {
    SCOPED_TRACE(version);
    title_.WriteSave({{"STATUSSAVEDATA", StatusEntryAt(version, blocks)}});
    auto session = title_.Start();
    const TParamCollectionItem* kept = session->Params().Find("kept");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Value().AsInt(), 42);
    EXPECT_EQ(session->Scene().Dither(), version >= 101);
    EXPECT_EQ(session->Functions().Tables().Find("shelf") != nullptr, version >= 103);
    // The newest form reads back to the very bytes the player writes.
    if (version == 103) {
      EXPECT_EQ(session->Project().BuildStatusData(), StatusEntryAt(103, blocks));
    }
  }
}

TEST_F(StatusEntryTest, UnreadableStatusVariablesStopTheStartUpNamingTheEntry) {
  StatusBlocks blocks = PlayedBlocks();
  blocks.variables.resize(blocks.variables.size() / 2);
  title_.WriteSave({{"STATUSSAVEDATA", StatusEntryAt(103, blocks)}});
  try {
    auto session = title_.Start();
    FAIL() << "the start-up went on";
  } catch (const FormatError& error) {
    EXPECT_THAT(error.what(), HasSubstr("save.dat:STATUSSAVEDATA"));
  }
}

}  // namespace
}  // namespace kest::testing
