#pragma once

#include <QString>

#include <array>
#include <optional>
#include <string_view>

// Enumerations whose raw values are their persisted text. Each enumeration specialises
// EnumText with the raw values of its cases, in case order.
template <typename Enum>
struct EnumText;

template <typename Enum>
QString rawValue(Enum value)
{
    const std::string_view text = EnumText<Enum>::rawValues[static_cast<std::size_t>(value)];
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

template <typename Enum>
std::optional<Enum> fromRawValue(const QString& text)
{
    const auto& values = EnumText<Enum>::rawValues;
    for (std::size_t index = 0; index < values.size(); ++index) {
        const std::string_view value = values[index];
        if (text == QLatin1String(value.data(), static_cast<qsizetype>(value.size())))
            return static_cast<Enum>(index);
    }
    return std::nullopt;
}

// Every case of the enumeration, in case order.
template <typename Enum>
constexpr auto allCases()
{
    std::array<Enum, EnumText<Enum>::rawValues.size()> cases {};
    for (std::size_t index = 0; index < cases.size(); ++index)
        cases[index] = static_cast<Enum>(index);
    return cases;
}
