// The program's sub-commands. Each file adds one to the application; a command's work runs in its
// callback and ends with ExitWith(code) for anything but success.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace gameclient {

// Exit codes shared by the sub-commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Ends the command with an exit code; the message (if any) goes to standard error.
[[noreturn]] void ExitWith(int code, const std::string& message = {});

// One line per sub-command; main.cpp calls them in this order.
void AddBootCommand(CLI::App& app);
void AddMakePackageCommand(CLI::App& app);
void AddRenderDemoCommand(CLI::App& app);

}  // namespace gameclient
