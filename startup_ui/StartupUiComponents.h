// Registers the start-up screens' components for template documents under their class names
// ("AAFlashImg", "AAFlashCg") and the shader warm-up's types (MaterialCollection.h). Safe to call
// more than once.
#pragma once

void RegisterStartupUiComponents();
