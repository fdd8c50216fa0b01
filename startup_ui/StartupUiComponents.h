// Registers the start-up screens' components for template documents under their class names
// ("AAFlashImg", "AAFlashCg"). Safe to call more than once.
#pragma once

void RegisterStartupUiComponents();
