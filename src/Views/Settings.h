#pragma once

#include "Views/Panels.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QVariantList>

#include <optional>
#include <vector>

// One choice of a selector: a segment or a row with title and explanation.
struct Choice {
    Q_GADGET
    QML_VALUE_TYPE(choice)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(bool isSelected MEMBER isSelected CONSTANT)

public:
    // The raw value of the case.
    QString value;
    QString title;
    QString detail;
    bool isSelected = false;

    bool operator==(const Choice&) const = default;
};

// The countdown of a running sleep timer at one moment.
struct MelatoninCountdown {
    QString clock;
    // "um 23:00"
    QString endText;
    // Seconds from start to end, and from start to now within 0…total.
    double total = 0;
    double elapsed = 0;

    bool operator==(const MelatoninCountdown&) const = default;
};

namespace MelatoninPanel {
QString title(MelatoninMode mode);
// The explanation of a mode as seen at `now`.
QString detail(MelatoninMode mode, const ControllerState& state, const QDateTime& now);
// The end of the keep-awake run: the running one's, else the one a start at `now` would have.
std::optional<QDateTime> runEnd(const ControllerState& state, const QDateTime& now);
// The run, or a start now, ends by itself.
bool runEndsByItself(const ControllerState& state);
// The start button works unless the lid switch forbids sleeping.
bool canStart(const ControllerState& state);
// The hint at the panel's end.
QString closingHint(const ControllerState& state);
MelatoninCountdown countdown(const MelatoninSession& session, const QDateTime& now);
} // namespace MelatoninPanel

namespace SleepAfterRow {
QString explanation(const ControllerState& state);
} // namespace SleepAfterRow

namespace LinkedTimeline {
QString awakeText(const ControllerState& state, const QDateTime& now);
} // namespace LinkedTimeline

namespace ScreenPanel {
QString title(ScreenSaverMode mode);
QString detail(ScreenSaverMode mode);
// The hint below the auto-start well; absent when none shows.
std::optional<QString> hint(const CaffeinateOptions& options);
} // namespace ScreenPanel

namespace LidPanel {
QString subtitle(bool isOn, bool isBusy);
} // namespace LidPanel

// What the process panel binds a run to; derived from the options, never stored.
enum class ProcessMode { off, app, command };
template <>
struct EnumText<ProcessMode> {
    static constexpr std::array<std::string_view, 3> rawValues {"off", "app", "command"};
};

// The liveness label of the process panel.
struct ResolvedProcess {
    Q_GADGET
    QML_VALUE_TYPE(resolvedProcess)
    Q_PROPERTY(bool isShown READ isShown CONSTANT)
    Q_PROPERTY(bool isRunning MEMBER isRunning CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)

public:
    bool isRunning = false;
    // Empty when nothing shows.
    QString text;
    QString symbol;
    QColor color;

    bool isShown() const { return !text.isEmpty(); }
    bool operator==(const ResolvedProcess&) const = default;
};

namespace ProcessPanel {
ProcessMode mode(const CaffeinateOptions& options);
// Two changes of the options, each stored: first the wait option, then the command option.
void setMode(CaffeinateController& controller, ProcessMode mode);
QString title(ProcessMode mode);
// The application whose row is selected: the one whose process ID the typed text spells exactly.
std::optional<qint32> selectedPID(const QString& waitPIDText);
// For the parsed process ID and the text as typed.
ResolvedProcess resolvedProcess(std::optional<qint32> pid, const QString& waitPIDText);
} // namespace ProcessPanel

// One row of the flags panel.
struct FlagRow {
    Q_GADGET
    QML_VALUE_TYPE(flagRow)
    Q_PROPERTY(QString flag READ flagValue CONSTANT)
    Q_PROPERTY(QString letter READ letter CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString toolTip READ toolTip CONSTANT)
    Q_PROPERTY(bool isOn MEMBER isOn CONSTANT)
    Q_PROPERTY(bool isLocked MEMBER isLocked CONSTANT)

public:
    CaffeinateFlag flag = CaffeinateFlag::idle;
    bool isOn = false;
    // Forced on by the screen-saver mode; clicks do nothing.
    bool isLocked = false;

    QString flagValue() const { return rawValue(flag); }
    // "-d"
    QString letter() const;
    QString title() const;
    // The flag's own explanation, or why it is on by itself.
    QString explanation() const;
    QString toolTip() const;

    bool operator==(const FlagRow&) const = default;
};

namespace FlagsPanel {
std::vector<FlagRow> rows(const CaffeinateOptions& options);
// The screen-saver mode forces the flag on; its row ignores clicks.
bool isLocked(const CaffeinateOptions& options, CaffeinateFlag flag);
// The row's action: adds the flag or removes it.
void toggle(CaffeinateOptions& options, CaffeinateFlag flag);
// Shown while no assertion is requested at all.
bool showsHint(const CaffeinateOptions& options);
} // namespace FlagsPanel

namespace TerminalPanel {
QColor color(LogEntry::Kind kind);
// The entry's clock time with seconds.
QString timeText(const QDateTime& date);
} // namespace TerminalPanel

// A panel's view of the controller at the moment `now`, which the view's schedule moves on.
class TimedObserver : public ControllerObserver {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY changed)

public:
    explicit TimedObserver(QObject* parent = nullptr);

    QDateTime now() const { return m_now; }
    void setNow(const QDateTime& now);

private:
    QDateTime m_now;
};

// The sleep timer panel, the sleep-after row and the linked timeline.
class MelatoninPanelModel : public TimedObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    Q_PROPERTY(bool showsLidWarning READ showsLidWarning NOTIFY changed)
    Q_PROPERTY(bool canStart READ canStart NOTIFY changed)
    Q_PROPERTY(bool isCounting READ isCounting NOTIFY changed)
    Q_PROPERTY(QString countdownClock READ countdownClock NOTIFY changed)
    Q_PROPERTY(QString countdownEnd READ countdownEnd NOTIFY changed)
    Q_PROPERTY(double progressTotal READ progressTotal NOTIFY changed)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(QString closingHint READ closingHint NOTIFY changed)
    Q_PROPERTY(bool sleepsAfter READ sleepsAfter NOTIFY changed)
    Q_PROPERTY(QString sleepAfterExplanation READ sleepAfterExplanation NOTIFY changed)
    Q_PROPERTY(QString awakeText READ awakeText NOTIFY changed)
    Q_PROPERTY(bool showsUnlimitedHint READ showsUnlimitedHint NOTIFY changed)

public:
    using TimedObserver::TimedObserver;

    QVariantList choices() const;
    QString mode() const;
    bool showsLidWarning() const { return controllerState().staysAwakeClosed; }
    bool canStart() const { return MelatoninPanel::canStart(controllerState()); }
    bool isCounting() const { return controllerState().melatoninSession.has_value(); }
    QString countdownClock() const { return countdown().clock; }
    QString countdownEnd() const { return countdown().endText; }
    double progressTotal() const { return countdown().total; }
    double progressValue() const { return countdown().elapsed; }
    QString closingHint() const { return MelatoninPanel::closingHint(controllerState()); }
    bool sleepsAfter() const;
    QString sleepAfterExplanation() const { return SleepAfterRow::explanation(controllerState()); }
    QString awakeText() const { return LinkedTimeline::awakeText(controllerState(), now()); }
    bool showsUnlimitedHint() const { return !MelatoninPanel::runEndsByItself(controllerState()); }

    // The start button: a timer to the chosen sleep moment, seen from the controller's clock.
    Q_INVOKABLE void start();

private:
    MelatoninCountdown countdown() const;
};

class ScreenPanelModel : public ControllerObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)
    Q_PROPERTY(bool showsAutoStart READ showsAutoStart NOTIFY changed)
    Q_PROPERTY(bool canStepMinutes READ canStepMinutes NOTIFY changed)
    Q_PROPERTY(QString minutesLabel READ minutesLabel NOTIFY changed)
    Q_PROPERTY(bool hasHint READ hasHint NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)

public:
    using ControllerObserver::ControllerObserver;

    QVariantList choices() const;
    bool showsAutoStart() const;
    bool canStepMinutes() const { return controllerState().options.autoScreenSaver; }
    // "Nach 5 Min."
    QString minutesLabel() const;
    bool hasHint() const { return ScreenPanel::hint(controllerState().options).has_value(); }
    QString hint() const { return ScreenPanel::hint(controllerState().options).value_or(QString()); }
};

class LidPanelModel : public ControllerObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isOn READ isOn NOTIFY changed)
    Q_PROPERTY(bool canSwitch READ canSwitch NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    using ControllerObserver::ControllerObserver;

    bool isOn() const { return controllerState().staysAwakeClosed; }
    bool canSwitch() const { return !controllerState().isChangingLid; }
    QString subtitle() const;
};

class ProcessPanelModel : public ControllerObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QVariant selectedPID READ selectedPID NOTIFY changed)
    Q_PROPERTY(ResolvedProcess resolved READ resolved NOTIFY changed)

public:
    using ControllerObserver::ControllerObserver;

    QString mode() const { return rawValue(ProcessPanel::mode(controllerState().options)); }
    // An unknown raw value changes nothing.
    void setMode(const QString& mode);
    QVariantList segments() const;
    // The process ID of the selected application row, null when none is.
    QVariant selectedPID() const;
    ResolvedProcess resolved() const;
};

class FlagsPanelModel : public ControllerObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool showsHint READ showsHint NOTIFY changed)

public:
    using ControllerObserver::ControllerObserver;

    QVariantList rows() const;
    bool showsHint() const { return FlagsPanel::showsHint(controllerState().options); }
    // A click on the row of the flag with this raw value; a locked row changes nothing.
    Q_INVOKABLE void click(const QString& flag);
};

// The protocol panel: the command line a run would execute now, the log's state and copying.
class TerminalPanelModel : public TimedObserver {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString commandLine READ commandLine NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)

public:
    explicit TerminalPanelModel(QObject* parent = nullptr);

    QString commandLine() const;
    bool isEmpty() const;
    bool copied() const { return m_copied; }

    // Puts the shown command line on the clipboard; `copied` holds until 1.2 s after the last copy.
    Q_INVOKABLE void copy();
    Q_INVOKABLE QColor color(int kind) const { return TerminalPanel::color(LogEntry::Kind(kind)); }
    Q_INVOKABLE QString timeText(const QDateTime& date) const { return TerminalPanel::timeText(date); }

signals:
    void copiedChanged();
    // A different entry is now the last one (appended, or the log cleared or cut), and one exists.
    void newestEntryChanged();

private:
    void setCopied(bool copied);
    void checkNewestEntry();

    bool m_copied = false;
    QTimer m_copiedReset;
    // The last entry when last looked; absent before the first look.
    std::optional<QUuid> m_newestEntry;
};
