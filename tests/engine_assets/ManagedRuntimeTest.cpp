// Assembly images: what the runtime keeps of valid ones, the code for each kind of damage, and
// the two metadata modes.
#include <gtest/gtest.h>

#include "engine/ProcessState.h"
#include "engine/assets/ManagedRuntime.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Md5.h"
#include "tools/content_writer/ContentWriter.h"

using namespace engine;

namespace {

// ManagedRuntime is reached through static calls, so what it has loaded outlives a fixture object.
// The reset on both sides keeps tests independent in either direction: without it, an image named
// as one from an earlier test could answer AlreadyLoaded instead of OK, and the size checks would
// count foreign entries.
class ManagedRuntimeTest : public ::testing::Test {
 protected:
  ManagedRuntimeTest() { engine::ProcessState::ResetAll(); }
  ~ManagedRuntimeTest() override { engine::ProcessState::ResetAll(); }
};

TEST_F(ManagedRuntimeTest, ValidImagesAreKeptWithNameSizeAndOrder) {
  Bytes logic = tools::BuildAssemblyImage("GameLogic", "logic payload");
  // An empty payload is valid, and so is a name with a dot, a digit and a hyphen.
  Bytes ui = tools::BuildAssemblyImage("Game.UI-2", "");
  EXPECT_EQ(ManagedRuntime::LoadAssembly(logic).code, LoadImageErrorCode::OK);
  auto second = ManagedRuntime::LoadAssembly(ui);
  EXPECT_EQ(second.code, LoadImageErrorCode::OK);
  EXPECT_EQ(second.name, "Game.UI-2");
  auto loaded = ManagedRuntime::LoadedAssemblies();
  ASSERT_EQ(loaded.size(), 2u);
  EXPECT_EQ(loaded[0].name, "GameLogic");
  // imageSize is the length of the whole image, while payloadSize and payloadMd5 cover just the
  // payload: "logic payload" has 13 characters.
  EXPECT_EQ(loaded[0].imageSize, logic.size());
  EXPECT_EQ(loaded[0].payloadSize, 13u);
  EXPECT_EQ(loaded[0].payloadMd5, Md5::ComputeHex("logic payload"));
  // Order counts from zero in load sequence, so the second image holds 1.
  EXPECT_EQ(loaded[1].order, 1);
  EXPECT_TRUE(ManagedRuntime::IsAssemblyLoaded("GameLogic"));
  // A repeated load reports AlreadyLoaded and must leave the list at two entries.
  EXPECT_EQ(ManagedRuntime::LoadAssembly(logic).code, LoadImageErrorCode::AlreadyLoaded);
  EXPECT_EQ(ManagedRuntime::LoadedAssemblies().size(), 2u);
}

TEST_F(ManagedRuntimeTest, MalformedImagesAreRefusedWithTheirCode) {
  const Bytes good = tools::BuildAssemblyImage("Game", "payload");  // name at 8..11, length at 12
  // Damages a fresh copy, so that a case carries exactly one fault and the good image stays intact
  // for the next one. The parameter is auto because the lambdas passed in all have different
  // types.
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  // Byte 4 holds the version and byte 6 the length of the name. Writing '/' at 9 turns "Game" into
  // "G/me", and byte 15 lies in the length that starts at 12. One byte too few and one too many
  // are both refused, so an image must have exactly the size its fields give.
  struct Case {
    const char* what;
    Bytes image;
    LoadImageErrorCode code;
  } cases[] = {
      {"empty", {}, LoadImageErrorCode::BadImage},
      {"wrong magic", with([](Bytes& b) { b[0] = 'X'; }), LoadImageErrorCode::BadImage},
      {"other version", with([](Bytes& b) { b[4] = 2; }), LoadImageErrorCode::UnsupportedVersion},
      {"no name", with([](Bytes& b) { b[6] = 0; }), LoadImageErrorCode::BadImage},
      {"name past the end", with([](Bytes& b) { b[6] = 200; }), LoadImageErrorCode::BadImage},
      {"name with a slash", with([](Bytes& b) { b[9] = '/'; }), LoadImageErrorCode::BadImage},
      {"truncated", with([](Bytes& b) { b.pop_back(); }), LoadImageErrorCode::BadImage},
      {"padded", with([](Bytes& b) { b.push_back(0); }), LoadImageErrorCode::BadImage},
      {"payload changed", with([](Bytes& b) { b.back() ^= 1; }), LoadImageErrorCode::BadImage},
      {"huge length", with([](Bytes& b) { b[15] = 0xFF; }), LoadImageErrorCode::BadImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ManagedRuntime::LoadAssembly(c.image).code, c.code);
    // Both entry points must give the same code. SuperSet is the mode to use here, since no
    // built-in assembly is registered and Consistent could answer AotAssemblyNotFound.
    EXPECT_EQ(ManagedRuntime::LoadMetadataForAOTAssembly(c.image, MetadataMode::SuperSet), c.code);
  }
  // A refused image leaves no entry in either list.
  EXPECT_TRUE(ManagedRuntime::LoadedAssemblies().empty());
  EXPECT_TRUE(ManagedRuntime::Metadata().empty());
  // The builder throws on a name with a space, so it does not produce an image for the runtime to
  // refuse.
  EXPECT_THROW(tools::BuildAssemblyImage("bad name", ""), ArgumentException);
}

TEST_F(ManagedRuntimeTest, SupersetAcceptsAnyImageWhileConsistentWantsThePlayersOwn) {
  Bytes corlib = tools::BuildAssemblyImage("mscorlib", "player build");
  Bytes newer = tools::BuildAssemblyImage("System.Core", "newer build");
  ManagedRuntime::RegisterBuiltInAssembly("mscorlib", Md5::ComputeHex("player build"));
  // The registered hash is that of the payload alone. System.Core is registered with the hash of
  // "player build" while the image above carries "newer build", which makes it the mismatching
  // case.
  ManagedRuntime::RegisterBuiltInAssembly("System.Core", Md5::ComputeHex("player build"));

  // A name without a registration has no hash to compare with, and gets a code of its own rather
  // than InconsistentImage.
  EXPECT_EQ(ManagedRuntime::LoadMetadataForAOTAssembly(tools::BuildAssemblyImage("Unknown", "x"),
                                                       MetadataMode::Consistent),
            LoadImageErrorCode::AotAssemblyNotFound);
  EXPECT_EQ(ManagedRuntime::LoadMetadataForAOTAssembly(newer, MetadataMode::Consistent),
            LoadImageErrorCode::InconsistentImage);
  EXPECT_EQ(ManagedRuntime::LoadMetadataForAOTAssembly(corlib, MetadataMode::Consistent),
            LoadImageErrorCode::OK);
  // The refusal above left no entry, so the same image can still be loaded. The plain number 1
  // stands for SuperSet, as the mode kept for this entry shows further down.
  EXPECT_EQ(ManagedRuntime::LoadMetadataForAOTAssembly(newer, static_cast<MetadataMode>(1)),
            LoadImageErrorCode::OK);
  EXPECT_EQ(ManagedRuntime::LoadMetadataForAOTAssembly(newer, MetadataMode::SuperSet),
            LoadImageErrorCode::AlreadyLoaded);
  // mscorlib is already loaded at this point, yet the answer is InvalidMode: the mode is checked
  // before the duplicate.
  EXPECT_EQ(ManagedRuntime::LoadMetadataForAOTAssembly(corlib, static_cast<MetadataMode>(2)),
            LoadImageErrorCode::InvalidMode);

  auto metadata = ManagedRuntime::Metadata();
  // Of the six calls two succeeded, and the list holds those two in the order of their success.
  ASSERT_EQ(metadata.size(), 2u);
  EXPECT_EQ(metadata[0].name, "mscorlib");
  EXPECT_EQ(metadata[0].mode, MetadataMode::Consistent);
  EXPECT_EQ(metadata[1].name, "System.Core");
  EXPECT_EQ(metadata[1].mode, MetadataMode::SuperSet);
  EXPECT_EQ(metadata[1].imageSize, newer.size());
  EXPECT_TRUE(ManagedRuntime::LoadedAssemblies().empty());  // metadata is not an assembly load
}

}  // namespace
