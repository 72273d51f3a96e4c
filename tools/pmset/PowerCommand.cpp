#include "PowerCommand.h"

namespace PowerCommandParser {

std::optional<PowerCommand> parse(const std::vector<std::string_view>& arguments)
{
    using Arguments = std::vector<std::string_view>;
    if (arguments == Arguments {"sleepnow"})
        return PowerCommand::sleepNow;
    if (arguments == Arguments {"-a", "disablesleep", "1"})
        return PowerCommand::preventLidSleep;
    if (arguments == Arguments {"-a", "disablesleep", "0"})
        return PowerCommand::allowLidSleep;
    return std::nullopt;
}

} // namespace PowerCommandParser
