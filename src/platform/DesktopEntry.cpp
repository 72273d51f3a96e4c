// GLib's headers use the word `signals`, which Qt's headers define as a keyword: GIO comes first.
#include <gio/gdesktopappinfo.h>

#include "platform/DesktopEntry.h"

#include <memory>
#include <vector>

namespace {

struct GObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};

QString takeText(gchar* text)
{
    const QString result = QString::fromUtf8(text);
    g_free(text);
    return result;
}

using AppInfo = std::unique_ptr<GDesktopAppInfo, GObjectRelease>;

// Programs the session starts by itself have their entries in the autostart folders, not
// among the applications; most of them are kept out of menus.
AppInfo autostartEntry(const QByteArray& desktopId)
{
    std::vector<const gchar*> folders {g_get_user_config_dir()};
    for (const gchar* const* folder = g_get_system_config_dirs(); *folder; ++folder)
        folders.push_back(*folder);
    for (const gchar* folder : folders) {
        gchar* path = g_build_filename(folder, "autostart", desktopId.constData(), nullptr);
        AppInfo info(
            g_file_test(path, G_FILE_TEST_IS_REGULAR) ? g_desktop_app_info_new_from_filename(path) : nullptr);
        g_free(path);
        if (info)
            return info;
    }
    return nullptr;
}

} // namespace

std::optional<DesktopEntry> desktopEntry(const QString& desktopId)
{
    // An id comes from unit names and window properties: it names an entry, never a path.
    if (desktopId.isEmpty() || desktopId.contains(u'/'))
        return std::nullopt;
    const QByteArray id = desktopId.toUtf8();
    AppInfo info(g_desktop_app_info_new(id.constData()));
    if (!info)
        info = autostartEntry(id);
    if (!info || !g_desktop_app_info_has_key(info.get(), "Name"))
        return std::nullopt;
    DesktopEntry entry;
    entry.name = QString::fromUtf8(g_app_info_get_name(G_APP_INFO(info.get())));
    if (entry.name.isEmpty())
        return std::nullopt;
    entry.icon = takeText(g_desktop_app_info_get_string(info.get(), "Icon"));
    entry.isShown = !g_desktop_app_info_get_nodisplay(info.get());
    return entry;
}
