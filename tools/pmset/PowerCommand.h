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

// The folders of the two lid paths: polkit authorises a program by its path and shows that
// path's message, so each direction has a path of its own (a link to the same tool).
inline constexpr std::string_view stayAwakeDirectory = "stay-awake";
inline constexpr std::string_view allowSleepDirectory = "allow-sleep";

// The arguments after the program name; anything but the three exact forms is refused.
std::optional<PowerCommand> parse(const std::vector<std::string_view>& arguments);

// The one command that the path the tool was started by may run, judged by the folder it
// names: stay-awake/pmset only prevents lid sleep, allow-sleep/pmset only allows it, any
// other path only sleeps now. pkexec starts the program by exactly the path it authorised.
PowerCommand allowedFor(std::string_view programPath);

// The command line as the user would type it, for messages.
std::string_view commandLine(PowerCommand command);

} // namespace PowerCommandParser
