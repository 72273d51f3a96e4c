/*
 * Supplies the views with symbols, clock and minute texts, labels for the settings panels, and an
 * item that limits the height of its child. The calculations are free functions grouped in
 * namespaces; ControlValues passes several of them on and turns an absent result into an invalid
 * QVariant. In the layout item, sizes travel in two directions: the child's implicit size goes
 * through `measure` into the item's own implicit size, and the item's real size goes through
 * `place` back to the child.
 */
#include "Views/Components.h"

#include "Melatonin.h"
#include "Options.h"
#include "System.h"
#include "TimeFormat.h"
#include "Views/Panels.h"

#include <QFontDatabase>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace Symbols {

namespace {

// Each name with the icon font's glyph of the same meaning.
constexpr std::pair<const char*, char32_t> table[] = {
    {"checkmark", 0xe5ca}, // check
    {"checkmark.circle.fill", 0xe86c}, // check_circle
    {"chevron.down", 0xe5cf}, // expand_more
    {"chevron.left", 0xe5cb}, // chevron_left
    {"chevron.right", 0xe5cc}, // chevron_right
    {"chevron.up", 0xe5ce}, // expand_less
    {"doc.on.doc", 0xe14d}, // content_copy
    {"exclamationmark.triangle.fill", 0xe002}, // warning
    {"info.circle", 0xe88f}, // info_outline
    {"laptopcomputer", 0xe31e}, // laptop
    {"lock.fill", 0xe897}, // lock
    {"moon.fill", 0xe51c}, // dark_mode
    {"moon.zzz.fill", 0xef44}, // bedtime
    {"play.display", 0xf06a}, // smart_display
    {"plus", 0xe145}, // add
    {"xmark", 0xe5cd}, // close
    {"xmark.circle.fill", 0xe5c9}, // cancel
};

const QString fontPath
    = QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
const QString family = QStringLiteral("Material Icons");

} // namespace

QStringList names()
{
    QStringList result;
    for (const auto& [name, codepoint] : table)
        result << QLatin1String(name);
    return result;
}

// Searches the table from the start; an unknown name gives an empty text.
QString glyph(const QString& name)
{
    for (const auto& [known, codepoint] : table) {
        if (name == QLatin1String(known)) {
            const char32_t text[] = {codepoint};
            return QString::fromUcs4(text, 1);
        }
    }
    return {};
}

QString fontFamily()
{
    // The package's file is loaded into the application so the symbols do not depend on the
    // desktop's font configuration; the family name is the fallback when that fails.
    static const QString loaded = [] {
        // A font that cannot be loaded gets the ID -1, for which the list of families is empty.
        // This runs once, at the first call, and Qt's font database needs the application object
        // to exist by then.
        const QStringList families
            = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(fontPath));
        return families.isEmpty() ? family : families.first();
    }();
    return loaded;
}

} // namespace Symbols

namespace TimeCard {

// Only the hour and minute of `time` count, not its date: 7:00 on any day, asked for on a Friday
// at 8:00, gives Saturday at 7:00. If nothing is found the result is `after` itself, which
// `remaining` shows as one minute, the shortest span.
QDateTime next(const QDateTime& time, const QDateTime& after)
{
    return TimeFormat::nextOccurrence(TimeFormat::clockTimeOf(time), after).value_or(after);
}

QString remaining(const QDateTime& time, const QDateTime& now)
{
    // A distance of 5,430,000 ms is 5430 s, or 90 and a half minutes; `span` takes the half to the
    // even 90 and writes 1 hour and 30 minutes.
    return QStringLiteral("in ") + TimeFormat::span(double(now.msecsTo(next(time, now))) / 1000);
}

QString clockText(const QDateTime& time)
{
    return TimeFormat::shortTime(time);
}

// Here `time` supplies the day, while its own clock time is replaced and the seconds become 0.
QDateTime at(const QDateTime& time, int hour, int minute)
{
    return TimeFormat::sameDayAt(TimeFormat::ClockTime {hour, minute}, time);
}

QString stepFace(std::int64_t minutes)
{
    // The number is written without its sign, so that the typographic minus can stand in front
    // instead of a hyphen. A step of 0 gets a plus.
    const QString count = QString::number(minutes < 0 ? -minutes : minutes);
    return (minutes < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + count;
}

QString stepLabel(std::int64_t minutes)
{
    // The direction is told in words, so -5 gives "5 Minuten früher" without a sign.
    const QString count = QString::number(minutes < 0 ? -minutes : minutes);
    return count + (minutes < 0 ? QStringLiteral(" Minuten früher") : QStringLiteral(" Minuten später"));
}

} // namespace TimeCard

namespace MinutesField {

QString total(std::int64_t value)
{
    // Shows 0 and less as one minute, the same lower limit that minutesAsSeconds applies.
    return QStringLiteral("= ") + DurationPreset::label(std::max<std::int64_t>(value, 1));
}

std::optional<std::int64_t> parse(const QString& text)
{
    // QML carries numbers as doubles; beyond 2^53 they would no longer be the number typed.
    constexpr qlonglong exact = (qlonglong(1) << 53) - 1;
    bool ok = false;
    // Read by the rules of the user's locale, so "1.000" is one thousand in German. Empty text or
    // anything else that is not a whole number leaves `ok` false and gives no value.
    const qlonglong number = QLocale().toLongLong(text.trimmed(), &ok);
    return ok && number >= -exact && number <= exact ? std::optional<std::int64_t>(number) : std::nullopt;
}

QString format(std::int64_t value)
{
    // Uses the same locale as `parse`, so a formatted number can be read back.
    return QLocale().toString(qlonglong(value));
}

// With a range of 1 to 100, a value of 500 and a step of -5 give 95, because the value is first
// brought to 100. `lowest` must not be above `highest`, as std::clamp requires.
std::int64_t stepped(std::int64_t value, std::int64_t delta, std::int64_t lowest, std::int64_t highest)
{
    // Clamped before adding, so a typed value far outside the range cannot overflow.
    return std::clamp(std::clamp(value, lowest, highest) + delta, lowest, highest);
}

} // namespace MinutesField

namespace Selection {

int index(const QVariantList& values, const QVariant& selection)
{
    // Finds the first equal value. Numbers held in different integer types still compare equal as
    // QVariant.
    const auto found = std::find(values.begin(), values.end(), selection);
    return found == values.end() ? -1 : int(found - values.begin());
}

} // namespace Selection

namespace SettingsDetail {

std::optional<QString> flag(SettingsPanel panel, const CaffeinateOptions& options)
{
    // There is no default branch, so the compiler can warn when a panel is not handled; the return
    // after the switch covers values outside the enumeration.
    switch (panel) {
    case SettingsPanel::duration:
        return QStringLiteral("-t");
    case SettingsPanel::melatonin:
        return Shell::commandLine({QStringLiteral("pmset"), QStringLiteral("sleepnow")});
    case SettingsPanel::lid:
        return QStringLiteral("disablesleep");
    case SettingsPanel::process:
        // The command takes precedence: with both options on, the panel shows "utility" and not
        // the wait flag.
        if (options.commandEnabled)
            return QStringLiteral("utility");
        if (options.waitEnabled)
            return QStringLiteral("-w");
        return std::nullopt;
    case SettingsPanel::flags: {
        const std::vector<CaffeinateFlag> flags = options.effectiveFlags();
        if (flags.empty())
            return std::nullopt;
        // All flags share one dash, in the order effectiveFlags gives them: d and i become "-di".
        QString letters = QStringLiteral("-");
        for (const CaffeinateFlag flag : flags)
            letters += rawValue(flag);
        return letters;
    }
    case SettingsPanel::screen:
    case SettingsPanel::terminal:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace SettingsDetail

namespace ContentHeight {

QSizeF size(std::optional<qreal> offeredWidth, qreal limit, std::optional<QSizeF> child)
{
    if (!child)
        return {0, 0};
    // With a limit of 400, a child of 300 × 900 and no offered width, the result is 300 × 400. A
    // negative limit gives a height of 0.
    return {offeredWidth.value_or(child->width()), std::max<qreal>(0, std::min(limit, child->height()))};
}

bool scrolls(qreal limit, qreal contentHeight)
{
    // Content exactly as high as the limit still fits.
    return contentHeight > limit;
}

} // namespace ContentHeight

QColor ThemeColors::faded(const QColor& colour, double opacity) const
{
    QColor result = colour;
    // Replaces the colour's own alpha instead of multiplying it.
    result.setAlphaF(float(opacity));
    return result;
}

int ControlValues::hourOf(const QDateTime& time) const
{
    return TimeFormat::clockTimeOf(time).hour;
}

int ControlValues::minuteOf(const QDateTime& time) const
{
    return TimeFormat::clockTimeOf(time).minute;
}

QString ControlValues::minutesLabel(qint64 minutes) const
{
    return DurationPreset::label(minutes);
}

QVariant ControlValues::parseWholeNumber(const QString& text) const
{
    const std::optional<std::int64_t> number = MinutesField::parse(text);
    return number ? QVariant::fromValue(qint64(*number)) : QVariant();
}

ContentHeightLayout::ContentHeightLayout(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void ContentHeightLayout::setLimit(qreal limit)
{
    if (limit == m_limit)
        return;
    // Taken before the limit changes, so that scrollsChanged goes out only when the answer really
    // flips.
    const bool scrolled = scrolls();
    m_limit = limit;
    emit limitChanged();
    if (scrolls() != scrolled)
        emit scrollsChanged();
    // The implicit height is capped by the limit, so it has to be worked out again.
    measure();
}

void ContentHeightLayout::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    // Only one child is managed at a time, and others added meanwhile are left alone. When it is
    // removed, the next child added takes its place.
    if (change == ItemChildAddedChange && !m_child)
        adopt(data.item);
    else if (change == ItemChildRemovedChange && data.item == m_child)
        adopt(nullptr);
}

void ContentHeightLayout::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    place();
}

void ContentHeightLayout::adopt(QQuickItem* child)
{
    // Cuts all connections from the former child to this item, so its size changes no longer
    // trigger a measurement.
    if (m_child)
        disconnect(m_child, nullptr, this, nullptr);
    m_child = child;
    if (child) {
        connect(child, &QQuickItem::implicitWidthChanged, this, &ContentHeightLayout::measure);
        connect(child, &QQuickItem::implicitHeightChanged, this, &ContentHeightLayout::measure);
    }
    // The child may already have its size and send no signal for it, so it is measured and placed
    // at once.
    measure();
    place();
}

void ContentHeightLayout::measure()
{
    const std::optional<QSizeF> natural
        = m_child ? std::optional(QSizeF(m_child->implicitWidth(), m_child->implicitHeight())) : std::nullopt;
    const QSizeF size = ContentHeight::size(std::nullopt, m_limit, natural);
    // Sets only the implicit size. The real size may be decided by the surroundings and arrives
    // through geometryChange, which places the child again.
    setImplicitSize(size.width(), size.height());
    // Passes on the uncapped height, since the comparison with the limit needs the full one.
    setContentHeight(natural ? natural->height() : 0);
}

void ContentHeightLayout::setContentHeight(qreal contentHeight)
{
    if (contentHeight == m_contentHeight)
        return;
    // Same pattern as in setLimit: the old answer is kept for comparison before the height
    // changes.
    const bool scrolled = scrolls();
    m_contentHeight = contentHeight;
    emit contentHeightChanged();
    if (scrolls() != scrolled)
        emit scrollsChanged();
}

void ContentHeightLayout::place()
{
    if (m_child) {
        m_child->setPosition({0, 0});
        // The child gets the item's size and not its implicit one, so a child higher than the
        // limit receives less height than it asks for.
        m_child->setSize(size());
    }
}

namespace {

template <std::size_t count>
QVariantList listOf(const std::array<std::int64_t, count>& minutes)
{
    QVariantList list;
    // Stored as qint64, the type that parseWholeNumber returns as well.
    for (const std::int64_t m : minutes)
        list << QVariant::fromValue(qint64(m));
    return list;
}

} // namespace

QVariantList ControlValues::durationPresets() const
{
    return listOf(DurationPreset::minutes);
}

QVariantList ControlValues::melatoninPresets() const
{
    return listOf(MelatoninPreset::minutes);
}

QString ControlValues::detailTitle(const QString& panel) const
{
    // The panel arrives as text; a name that matches no panel gives an empty title.
    const std::optional<SettingsPanel> known = fromRawValue<SettingsPanel>(panel);
    return known ? Panels::title(*known) : QString();
}

QVariant ControlValues::detailFlag(const QString& panel, const CaffeinateOptions& options) const
{
    const std::optional<SettingsPanel> known = fromRawValue<SettingsPanel>(panel);
    // An unknown panel and a panel without a flag end the same way, as an invalid QVariant, which
    // QML sees as undefined.
    const std::optional<QString> flag = known ? SettingsDetail::flag(*known, options) : std::nullopt;
    return flag ? QVariant(*flag) : QVariant();
}
