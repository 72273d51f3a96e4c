#pragma once

#include "Options.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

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

// The interface's symbols by name ("chevron.left", "moon.zzz.fill", …), drawn with the packaged
// icon font so they look the same on every desktop, whatever icon theme the user has.
namespace Symbols {
// Every name the views use.
QStringList names();
// The font's character for `name`; empty for a name the table does not know, so nothing is
// drawn rather than a placeholder box.
QString glyph(const QString& name);
// The icon font's family, loaded from the package on first use.
QString fontFamily();
} // namespace Symbols

// What the clock-time card computes.
namespace TimeCard {
// The first moment strictly after `after` whose hour and minute are those of `time`; `after`
// itself when the calendar finds none.
QDateTime next(const QDateTime& time, const QDateTime& after);
// "in 1 Std., 30 Min.": how far the next such moment is from `now`.
QString remaining(const QDateTime& time, const QDateTime& now);
// The clock text of `time` in the user's short time style.
QString clockText(const QDateTime& time);
// `time` moved to hour and minute on its own day.
QDateTime at(const QDateTime& time, int hour, int minute);
// A step button's face, "+15" or "−15", and its accessibility label.
QString stepFace(std::int64_t minutes);
QString stepLabel(std::int64_t minutes);
} // namespace TimeCard

// What the minutes field and its stepper compute.
namespace MinutesField {
// "= 1 Std., 30 Min."; a value below 1 reads as one minute.
QString total(std::int64_t value);
// A whole number in the user's locale, absent for anything else (blank, letters, a lone sign,
// fractions, numbers beyond ±(2^53 − 1), which QML cannot carry exactly).
std::optional<std::int64_t> parse(const QString& text);
QString format(std::int64_t value);
// `value` moved by `delta`, never outside lowest…highest.
std::int64_t stepped(std::int64_t value, std::int64_t delta, std::int64_t lowest, std::int64_t highest);
} // namespace MinutesField

// Which of several choices is the current one: its index, or -1 when none equals it.
namespace Selection {
int index(const QVariantList& values, const QVariant& selection);
} // namespace Selection

// Declared with the panels, which need the theme first.
enum class SettingsPanel;

// The settings detail frame's badge: the command-line fragment that a panel controls, absent
// for panels without one.
namespace SettingsDetail {
std::optional<QString> flag(SettingsPanel panel, const CaffeinateOptions& options);
} // namespace SettingsDetail

// The size rule of the settings' content area: as tall as its content up to a limit, and only
// beyond it scrolling.
namespace ContentHeight {
// The area's size for a child of natural size `child` (none: no child): the offered width, or
// the child's when none is offered, and the child's height up to `limit`, never below 0.
QSizeF size(std::optional<qreal> offeredWidth, qreal limit, std::optional<QSizeF> child);
// Whether content of `contentHeight` needs scrolling within `limit`.
bool scrolls(qreal limit, qreal contentHeight);
} // namespace ContentHeight

// The theme colours for QML.
class ThemeColors : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor awake READ awake CONSTANT)
    Q_PROPERTY(QColor night READ night CONSTANT)
    Q_PROPERTY(QColor nightText READ nightText CONSTANT)
    Q_PROPERTY(QColor liquid READ liquid CONSTANT)
    Q_PROPERTY(QColor terminal READ terminal CONSTANT)
    Q_PROPERTY(QColor alert READ alert CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary CONSTANT)
    Q_PROPERTY(QColor inkTertiary READ inkTertiary CONSTANT)
    Q_PROPERTY(QColor espresso READ espresso CONSTANT)
    Q_PROPERTY(QColor terminalGreen READ terminalGreen CONSTANT)

public:
    using QObject::QObject;
    QColor awake() const { return Theme::awake.color(); }
    QColor night() const { return Theme::night.color(); }
    QColor nightText() const { return Theme::nightText.color(); }
    QColor liquid() const { return Theme::liquid.color(); }
    QColor terminal() const { return Theme::terminal.color(); }
    QColor alert() const { return Theme::alert.color(); }
    QColor ink() const { return Theme::ink.color(); }
    QColor inkSecondary() const { return Theme::inkSecondary.color(); }
    QColor inkTertiary() const { return Theme::inkTertiary.color(); }
    QColor espresso() const { return Theme::espresso.color(); }
    QColor terminalGreen() const { return Theme::terminalGreen.color(); }
    // White at `opacity`, the translucent fills of the controls.
    Q_INVOKABLE QColor white(double opacity) const { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
    // `colour` at `opacity`.
    Q_INVOKABLE QColor faded(const QColor& colour, double opacity) const;
};

// The symbol table and icon font for QML.
class SymbolFont : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Symbols)
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)

public:
    using QObject::QObject;
    QString family() const { return Symbols::fontFamily(); }
    Q_INVOKABLE QString glyph(const QString& name) const { return Symbols::glyph(name); }
};

// What the shared controls compute, for QML.
class ControlValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Controls)
    QML_SINGLETON
    Q_PROPERTY(QVariantList durationPresets READ durationPresets CONSTANT)
    Q_PROPERTY(QVariantList melatoninPresets READ melatoninPresets CONSTANT)

public:
    using QObject::QObject;
    // The chips of the duration and sleep-timer panels, in minutes.
    QVariantList durationPresets() const;
    QVariantList melatoninPresets() const;
    // The options' command decides the run's end, so the duration is ignored.
    Q_INVOKABLE bool commandInForce(const CaffeinateOptions& options) const
    {
        return options.commandInForce().has_value();
    }
    Q_INVOKABLE QDateTime nextTime(const QDateTime& time, const QDateTime& after) const
    {
        return TimeCard::next(time, after);
    }
    Q_INVOKABLE QString remaining(const QDateTime& time, const QDateTime& now) const
    {
        return TimeCard::remaining(time, now);
    }
    Q_INVOKABLE QString clockText(const QDateTime& time) const { return TimeCard::clockText(time); }
    Q_INVOKABLE int hourOf(const QDateTime& time) const;
    Q_INVOKABLE int minuteOf(const QDateTime& time) const;
    Q_INVOKABLE QDateTime at(const QDateTime& time, int hour, int minute) const
    {
        return TimeCard::at(time, hour, minute);
    }
    Q_INVOKABLE QDateTime moved(const QDateTime& time, qint64 minutes) const
    {
        return time.addSecs(minutes * 60);
    }
    Q_INVOKABLE QString stepFace(qint64 minutes) const { return TimeCard::stepFace(minutes); }
    Q_INVOKABLE QString stepLabel(qint64 minutes) const { return TimeCard::stepLabel(minutes); }

    Q_INVOKABLE QString minutesTotal(qint64 value) const { return MinutesField::total(value); }
    Q_INVOKABLE QString minutesLabel(qint64 minutes) const;
    // The typed number, or null when the text is not a whole number.
    Q_INVOKABLE QVariant parseWholeNumber(const QString& text) const;
    Q_INVOKABLE QString formatWholeNumber(qint64 value) const { return MinutesField::format(value); }
    Q_INVOKABLE qint64 stepped(qint64 value, qint64 delta, qint64 lowest, qint64 highest) const
    {
        return MinutesField::stepped(value, delta, lowest, highest);
    }
    Q_INVOKABLE bool canStep(qint64 value, qint64 delta, qint64 lowest, qint64 highest) const
    {
        return MinutesField::stepped(value, delta, lowest, highest) != value;
    }

    Q_INVOKABLE int selectedIndex(const QVariantList& values, const QVariant& selection) const
    {
        return Selection::index(values, selection);
    }

    // The detail frame's title and badge (null without one) for a panel's raw value.
    Q_INVOKABLE QString detailTitle(const QString& panel) const;
    Q_INVOKABLE QVariant detailFlag(const QString& panel, const CaffeinateOptions& options) const;
};

// Lays out its one child at its top-left corner with exactly its own size, and is as tall as the
// child's natural height up to `limit`. `contentHeight` is that natural height.
class ContentHeightLayout : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal limit READ limit WRITE setLimit NOTIFY limitChanged)
    Q_PROPERTY(qreal contentHeight READ contentHeight NOTIFY contentHeightChanged)
    Q_PROPERTY(bool scrolls READ scrolls NOTIFY scrollsChanged)

public:
    explicit ContentHeightLayout(QQuickItem* parent = nullptr);

    qreal limit() const { return m_limit; }
    void setLimit(qreal limit);
    qreal contentHeight() const { return m_contentHeight; }
    bool scrolls() const { return ContentHeight::scrolls(m_limit, m_contentHeight); }

signals:
    void limitChanged();
    void contentHeightChanged();
    void scrollsChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void adopt(QQuickItem* child);
    void measure();
    void place();
    void setContentHeight(qreal contentHeight);

    qreal m_limit = 0;
    qreal m_contentHeight = 0;
    QPointer<QQuickItem> m_child;
};
