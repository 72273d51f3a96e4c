#pragma once

#include "CaffeinateController.h"
#include "EnumText.h"
#include "Views/Components.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <optional>
#include <vector>

// The settings topics: the rows of the settings list and their detail panels, in list order.
enum class SettingsPanel { duration, melatonin, screen, lid, process, flags, terminal };
template <>
struct EnumText<SettingsPanel> {
    static constexpr std::array<std::string_view, 7> rawValues {
        "duration", "melatonin", "screen", "lid", "process", "flags", "terminal"};
};

namespace Panels {
// "Dauer", "Melatonin", …
QString title(SettingsPanel panel);
// The rows of the settings list: the lid row only on a machine with a lid or while the lid switch is on.
std::vector<SettingsPanel> listed(bool hasLid, bool staysAwakeClosed);
// A process's name for display; absent rather than blank, so callers fall back to its number.
std::optional<QString> processName(qint32 pid);
std::optional<QString> shownName(const std::optional<QString>& name);
} // namespace Panels

// What the views read of the controller at one moment. Built from the controller, or by hand in tests.
struct ControllerState {
    CaffeinateOptions options;
    MelatoninOptions melatonin;
    std::optional<Session> session;
    std::optional<MelatoninSession> melatoninSession;
    bool staysAwakeClosed = false;
    bool isChangingLid = false;
    bool hasLid = false;
    // The kind of the newest log entry; absent for an empty log.
    std::optional<LogEntry::Kind> newestLogKind;

    static ControllerState of(const CaffeinateController& controller);

    // The sleep timer follows a run that ends by itself (the lid switch forbids sleeping).
    bool sleepsAfterRun() const;
};

// The summary of the whole system that the orb shows.
struct OrbState {
    Q_GADGET
    QML_VALUE_TYPE(orbState)
    Q_PROPERTY(bool isRunning MEMBER isRunning CONSTANT)
    Q_PROPERTY(bool isActive MEMBER isActive CONSTANT)
    Q_PROPERTY(QColor tint READ tintColor CONSTANT)
    Q_PROPERTY(double fraction MEMBER fraction CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString clock MEMBER clock CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)

public:
    bool isRunning = false;
    bool isActive = false;
    RGB tint = Theme::awake;
    // The share of the current countdown still left; 1 without a countdown.
    double fraction = 1;
    QString label;
    QString clock;
    QString detail;

    static OrbState of(const ControllerState& state, const QDateTime& now);

    QColor tintColor() const { return tint.color(); }
    bool operator==(const OrbState&) const = default;
};

// The value at the right of one settings row.
struct RowValue {
    Q_GADGET
    QML_VALUE_TYPE(rowValue)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool isAlert MEMBER isAlert CONSTANT)

public:
    QString text;
    bool isAlert = false;

    static RowValue of(SettingsPanel panel, const ControllerState& state);

    bool operator==(const RowValue&) const = default;
};

// One row of the settings list, everything it shows.
struct SettingsRowItem {
    Q_GADGET
    QML_VALUE_TYPE(settingsRowItem)
    Q_PROPERTY(QString panel READ panelValue CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QColor titleColor READ titleColor CONSTANT)
    Q_PROPERTY(RowValue value MEMBER value CONSTANT)
    Q_PROPERTY(QColor valueColor READ valueColor CONSTANT)
    Q_PROPERTY(QString accessibleName READ accessibleName CONSTANT)

public:
    SettingsPanel panel = SettingsPanel::duration;
    RowValue value;

    QString panelValue() const { return rawValue(panel); }
    QString title() const { return Panels::title(panel); }
    // The sleep-timer row's title takes the night colour while the timer is set.
    QColor titleColor() const;
    QColor valueColor() const;
    QString accessibleName() const;

    bool operator==(const SettingsRowItem&) const = default;
};

// The texts of the run button.
struct RunButtonText {
    Q_GADGET
    QML_VALUE_TYPE(runButtonText)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString toolTip MEMBER toolTip CONSTANT)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName CONSTANT)

public:
    QString title;
    QString toolTip;
    QString accessibleName;

    static RunButtonText of(bool isRunning, bool needsRestart);

    bool operator==(const RunButtonText&) const = default;
};

namespace Panels {
// The liquid's colour: night while the sleep-timer panel is open and the timer is set.
RGB tint(const OrbState& state, std::optional<SettingsPanel> open, const ControllerState& controller);
} // namespace Panels

// The controller as QML knows it: made by the app, never by QML.
struct CaffeinateControllerForeign {
    Q_GADGET
    QML_FOREIGN(CaffeinateController)
    QML_NAMED_ELEMENT(CaffeinateController)
    QML_UNCREATABLE("The app owns the one controller.")
};

// Follows one controller: `changed` whenever anything the views read of it changes.
class ControllerObserver : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(CaffeinateController* controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    using QObject::QObject;

    CaffeinateController* controller() const { return m_controller; }
    void setController(CaffeinateController* controller);
    // The controller's state now; the defaults without a controller.
    ControllerState controllerState() const;

signals:
    void controllerChanged();
    void changed();

private:
    QPointer<CaffeinateController> m_controller;
};

// The orb's summary, the settings rows and the liquid's colour for QML. The view sets `now`
// from its timeline and `panel` to the open detail ("" for the list).
class OrbSummary : public ControllerObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)
    Q_PROPERTY(QString panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(OrbState state READ state NOTIFY stateChanged)
    Q_PROPERTY(QColor tint READ tint NOTIFY stateChanged)
    // The listed panels' raw values, in list order; told only when the list itself changes.
    Q_PROPERTY(QStringList panels READ panels NOTIFY panelsChanged)
    // Each listed panel's row, by raw value.
    Q_PROPERTY(QVariantMap rows READ rows NOTIFY changed)

public:
    explicit OrbSummary(QObject* parent = nullptr);

    QDateTime now() const { return m_now; }
    void setNow(const QDateTime& now);
    QString panel() const { return m_panel; }
    void setPanel(const QString& panel);

    OrbState state() const;
    QColor tint() const;
    QStringList panels() const { return m_panels; }
    QVariantMap rows() const;

    Q_INVOKABLE RunButtonText runButton(bool isRunning, bool needsRestart) const;
    Q_INVOKABLE QString title(const QString& panel) const;

signals:
    void nowChanged();
    void panelChanged();
    void stateChanged();
    void panelsChanged();

private:
    void updatePanels();

    QDateTime m_now;
    QString m_panel;
    QStringList m_panels;
};
