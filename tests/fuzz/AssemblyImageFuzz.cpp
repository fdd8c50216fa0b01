// The managed-code image reader and the runtime's two loading calls: any bytes give a result code,
// never an exception. An image the reader accepts has a valid name and the payload that ends the
// bytes, with its digest; the runtime then loads it as an assembly and as metadata in either mode
// against a built-in assembly of that name, and gives the reader's own code for every other image.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/assets/AssemblyImage.h"
#include "engine/assets/ManagedRuntime.h"
#include "engine/core/Md5.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using engine::LoadImageErrorCode;
  using engine::ManagedRuntime;
  using engine::MetadataMode;
  std::span<const std::uint8_t> bytes(data, size);
  engine::AssemblyImage image;
  LoadImageErrorCode code = engine::AssemblyImage::Parse(bytes, image);
  Check(code == LoadImageErrorCode::OK || code == LoadImageErrorCode::BadImage ||
        code == LoadImageErrorCode::UnsupportedVersion);
  Check(engine::LoadImageErrorCodeName(code) != "Unknown");

  ManagedRuntime::Reset();
  if (code != LoadImageErrorCode::OK) {
    Check(ManagedRuntime::LoadAssembly(bytes).code == code);
    Check(ManagedRuntime::LoadMetadataForAOTAssembly(bytes, MetadataMode::SuperSet) == code);
    Check(ManagedRuntime::LoadMetadataForAOTAssembly(bytes, MetadataMode::Consistent) == code);
    Check(ManagedRuntime::LoadedAssemblies().empty() && ManagedRuntime::Metadata().empty());
    return 0;
  }
  Check(engine::AssemblyImage::IsValidName(image.name));
  const size_t header = engine::AssemblyImage::kHeaderSize + image.name.size();
  Check(image.payload.data() == data + header && image.payload.size() == size - header);
  Check(image.payloadMd5 == engine::Md5::ComputeHex(image.payload));

  engine::AssemblyLoadResult loaded = ManagedRuntime::LoadAssembly(bytes);
  Check(loaded.code == LoadImageErrorCode::OK && loaded.name == image.name);
  Check(ManagedRuntime::LoadAssembly(bytes).code == LoadImageErrorCode::AlreadyLoaded);
  Check(ManagedRuntime::IsAssemblyLoaded(image.name));
  Check(ManagedRuntime::LoadMetadataForAOTAssembly(bytes, MetadataMode::Consistent) ==
        LoadImageErrorCode::AotAssemblyNotFound);
  std::string otherBuild = image.payloadMd5;
  otherBuild[0] = otherBuild[0] == '0' ? '1' : '0';
  ManagedRuntime::RegisterBuiltInAssembly(image.name, otherBuild);
  Check(ManagedRuntime::LoadMetadataForAOTAssembly(bytes, MetadataMode::Consistent) ==
        LoadImageErrorCode::InconsistentImage);
  ManagedRuntime::RegisterBuiltInAssembly(image.name, image.payloadMd5);
  Check(ManagedRuntime::LoadMetadataForAOTAssembly(bytes, MetadataMode::Consistent) ==
        LoadImageErrorCode::OK);
  Check(ManagedRuntime::LoadMetadataForAOTAssembly(bytes, MetadataMode::SuperSet) ==
        LoadImageErrorCode::AlreadyLoaded);
  Check(ManagedRuntime::LoadMetadataForAOTAssembly(bytes, static_cast<MetadataMode>(2)) ==
        LoadImageErrorCode::InvalidMode);
  ManagedRuntime::Reset();
  return 0;
}
