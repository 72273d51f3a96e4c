/*
 * Stateless mapping from arguments and start path to commands; main goes on only when parse and
 * allowedFor give the same one.
 */
#include "PowerCommand.h"

namespace PowerCommandParser {

std::optional<PowerCommand> parse(const std::vector<std::string_view>& arguments)
{
    using Arguments = std::vector<std::string_view>;
    // Vector equality compares the count too, so an extra or missing argument ends in nullopt.
    if (arguments == Arguments {"sleepnow"})
        return PowerCommand::sleepNow;
    if (arguments == Arguments {"-a", "disablesleep", "1"})
        return PowerCommand::preventLidSleep;
    if (arguments == Arguments {"-a", "disablesleep", "0"})
        return PowerCommand::allowLidSleep;
    return std::nullopt;
}

PowerCommand allowedFor(std::string_view programPath)
{
    const std::size_t nameStart = programPath.rfind('/');
    if (nameStart == std::string_view::npos)
        return PowerCommand::sleepNow;
    const std::string_view folders = programPath.substr(0, nameStart);
    // For "stay-awake/pmset", folders is "stay-awake" without a slash: rfind gives npos, npos + 1
    // wraps to 0 and the whole name is kept.
    const std::string_view folder = folders.substr(folders.rfind('/') + 1);
    if (folder == stayAwakeDirectory)
        return PowerCommand::preventLidSleep;
    if (folder == allowSleepDirectory)
        return PowerCommand::allowLidSleep;
    return PowerCommand::sleepNow;
}

std::string_view commandLine(PowerCommand command)
{
    switch (command) {
    case PowerCommand::sleepNow:
        return "pmset sleepnow";
    case PowerCommand::preventLidSleep:
        return "pmset -a disablesleep 1";
    case PowerCommand::allowLidSleep:
        return "pmset -a disablesleep 0";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace PowerCommandParser
