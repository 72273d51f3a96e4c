#pragma once

#include <QString>

#include <optional>

// What a desktop entry says about the application it starts.
struct DesktopEntry {
    // `Name` in the user's language.
    QString name;
    // `Icon`: a theme icon name or an absolute path; empty when there is none.
    QString icon;
    // Shown in menus: not `NoDisplay`.
    bool isShown = true;

    bool operator==(const DesktopEntry&) const = default;
};

// The entry of a desktop id such as "org.gnome.Terminal.desktop", looked up in the XDG data
// folders and then in the autostart folders. Absent when there is none, when it cannot be read as an
// application entry with a name, when its program is not installed, and when it is `Hidden` (the user deleted
// it).
std::optional<DesktopEntry> desktopEntry(const QString& desktopId);
