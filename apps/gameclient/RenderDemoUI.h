// render-demo's UI images: the blurred background under the UI ("ui_blur.png") and a full-screen
// UI capture saved by the capture helper ("ui_capture.png").
#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace gameclient {

// Renders the frames each image needs with the sample scene loaded and the pipeline attached;
// returns the files written.
std::string WriteUIBlurImage(engine::Engine& engine, const std::string& outDir);
std::string WriteUICaptureImage(engine::Engine& engine, const std::string& outDir);

}  // namespace gameclient
