#pragma once

#include <QColor>

// A colour as three sRGB components, each from 0 to 1.
struct RGB {
    double red = 0;
    double green = 0;
    double blue = 0;

    QColor color(double opacity = 1) const
    {
        return QColor::fromRgbF(float(red), float(green), float(blue), float(opacity));
    }

    bool operator==(const RGB&) const = default;
};

// The colours of every view; all opaque sRGB.
namespace Theme {
inline constexpr RGB awake {0.498, 0.89, 0.765};
inline constexpr RGB night {0.549, 0.608, 1.0};
inline constexpr RGB nightText {0.725, 0.753, 1.0};
inline constexpr RGB liquid {0.02, 0.02, 0.02};
inline constexpr RGB terminal {0.055, 0.055, 0.063};
inline constexpr RGB alert {1.0, 0.5, 0.45};
inline constexpr RGB ink {0.949, 0.941, 0.925};
inline constexpr RGB inkSecondary {0.639, 0.627, 0.604};
inline constexpr RGB inkTertiary {0.557, 0.545, 0.522};
inline constexpr RGB espresso {0.078, 0.043, 0.02};
inline constexpr RGB terminalGreen {0.498, 0.82, 0.545};
} // namespace Theme
