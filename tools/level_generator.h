#pragma once
#include "tool_options.h"
namespace polyx {
/// generate: designs levels from..to, checks each in the real game and writes the level files.
int RunGenerate(const ToolOptions& o);
}  // namespace polyx
