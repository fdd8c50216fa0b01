-- The game logic entry point.
local config = require("game.config")
print("game logic " .. config.version)
