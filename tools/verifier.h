#pragma once
#include "tool_options.h"
namespace polyx {
/// verify: solves every level under several relabellings of its kinds and prints the table.
int RunVerify(const ToolOptions& o);
}  // namespace polyx
