/*
 * Gives the pass a reference to passSettings and queues it for every camera, whatever its type.
 */
#include "render_features/extra/BlurFeature.h"

#include "engine/render/ScriptableRenderer.h"

namespace extra {

void BlurFeature::Create() { pass = std::make_unique<BlurPass>(passSettings); }

void BlurFeature::AddRenderPasses(engine::ScriptableRenderer& renderer, engine::RenderingData&) {
  renderer.EnqueuePass(pass.get());
}

}  // namespace extra
