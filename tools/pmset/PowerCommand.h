#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The only command lines the power tool accepts, compared byte for byte because the lid
// forms run as root.
enum class PowerCommand {
    sleepNow, // pmset sleepnow
    preventLidSleep, // pmset -a disablesleep 1
    allowLidSleep, // pmset -a disablesleep 0
};

namespace PowerCommandParser {

// The arguments after the program name; anything but the three exact forms is refused.
std::optional<PowerCommand> parse(const std::vector<std::string_view>& arguments);

} // namespace PowerCommandParser
