// GLib's headers use the word `signals`, which Qt's headers define as a keyword: GIO comes first.
#include <gio/gdesktopappinfo.h>

#include "platform/DesktopEntry.h"

#include <memory>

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

} // namespace

std::optional<DesktopEntry> desktopEntry(const QString& desktopId)
{
    if (desktopId.isEmpty())
        return std::nullopt;
    const std::unique_ptr<GDesktopAppInfo, GObjectRelease> info(
        g_desktop_app_info_new(desktopId.toUtf8().constData()));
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
