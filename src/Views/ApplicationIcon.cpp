/*
 * Paints the icon that belongs to a name: setting the name looks the icon up and keeps it, and
 * painting only renders the kept icon at the item's current size.
 */
#include "Views/ApplicationIcon.h"

#include <QFileInfo>
#include <QPainter>
#include <QQuickWindow>

ApplicationIcon::ApplicationIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

QIcon ApplicationIcon::iconNamed(const QString& name)
{
    if (name.isEmpty())
        return {};
    // A QIcon made from a missing file is not null, so without this test isAvailable would report
    // true.
    if (QFileInfo(name).isAbsolute())
        return QFileInfo::exists(name) ? QIcon(name) : QIcon();
    return QIcon::fromTheme(name);
}

void ApplicationIcon::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Replaced before the signal, because isAvailable is read again on it.
    m_icon = iconNamed(name);
    emit nameChanged();
    update();
}

// Drawn at the window's pixel density, so the icon stays sharp at every scale.
void ApplicationIcon::paint(QPainter* painter)
{
    const QSize size = boundingRect().size().toSize();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    painter->drawPixmap(boundingRect().toRect(), m_icon.pixmap(size, ratio));
}
