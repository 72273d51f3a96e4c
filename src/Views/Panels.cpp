/*
 * Turns the controller's settings and sessions into the German texts, colours and countdown shares
 * that the orb and its settings rows show. ControllerObserver merges the controller's and its
 * log's signals into one, and OrbSummary passes that on to QML. When QML then reads a value,
 * OrbSummary takes a fresh ControllerState and derives the OrbState or the rows from it, so no
 * derived text is kept that could go stale. The time comes in from outside through setNow(), and
 * countdowns stand still without it.
 */
#include "Views/Panels.h"

#include "System.h"
#include "TimeFormat.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Panels {

QString title(SettingsPanel panel)
{
    switch (panel) {
    case SettingsPanel::duration:
        return u"Dauer"_s;
    case SettingsPanel::melatonin:
        return u"Melatonin"_s;
    case SettingsPanel::screen:
        return u"Bildschirm"_s;
    case SettingsPanel::lid:
        return u"Zugeklappt"_s;
    case SettingsPanel::process:
        return u"Prozess"_s;
    case SettingsPanel::flags:
        return u"Optionen"_s;
    case SettingsPanel::terminal:
        return u"Protokoll"_s;
    }
    // Reached only by a value outside the enum, as each panel returns above.
    return {};
}

// Keeps the enum's order. The lid's row also appears without a lid while staying awake closed is
// on, so that the setting can still be seen and changed.
std::vector<SettingsPanel> listed(bool hasLid, bool staysAwakeClosed)
{
    std::vector<SettingsPanel> result;
    for (const SettingsPanel panel : allCases<SettingsPanel>()) {
        if (panel != SettingsPanel::lid || hasLid || staysAwakeClosed)
            result.push_back(panel);
    }
    return result;
}

// Treats a name of nothing but spaces as none, so callers can fall back to the PID. A usable name
// is returned untrimmed.
std::optional<QString> shownName(const std::optional<QString>& name)
{
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> processName(qint32 pid)
{
    return shownName(ProcessLookup::name(pid));
}

// The open melatonin panel turns the orb to the night colour once a timer is chosen or counting,
// even during a run, whose own tint would otherwise win.
RGB tint(const OrbState& state, std::optional<SettingsPanel> open, const ControllerState& controller)
{
    const bool timerSet
        = controller.melatonin.mode == MelatoninMode::afterCaffeinate || controller.melatoninSession;
    return open == SettingsPanel::melatonin && timerSet ? Theme::night : state.tint;
}

} // namespace Panels

namespace {

// The share of a countdown from `start` to `end` still left at `now`, 0…1; 0 for an empty one.
double countdownShare(const QDateTime& start, const QDateTime& end, const QDateTime& now)
{
    const double total = double(start.msecsTo(end));
    // Catches an end at or before the start, which would divide by zero or turn the share
    // negative.
    if (!(total > 0))
        return 0;
    // With 15 of 60 minutes left this is 0.25. The clamp gives 1 for a time before the start and 0
    // for one past the end.
    return std::clamp(double(now.msecsTo(end)) / total, 0.0, 1.0);
}

// Negative if `to` lies before `from`. Milliseconds survive as a fraction: 1500 ms are 1.5.
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return double(from.msecsTo(to)) / 1000;
}

// An empty list would give a lone dash, so RowValue::of() handles that case itself.
QString flagLetters(const std::vector<CaffeinateFlag>& flags)
{
    QString letters = u"-"_s;
    for (const CaffeinateFlag flag : flags)
        letters += rawValue(flag);
    return letters;
}

// Writes the label, the clock and, for a run with a known end, the fraction into `orb`, and
// returns the detail line for the caller to extend. A known end wins over a command, and a command
// over a process waited for. Without an end the clock counts up from the start and the fraction
// keeps its default.
QString runDetail(const Session& session, const QDateTime& now, OrbState& orb)
{
    if (session.endsAt) {
        orb.label = u"WACH · NOCH"_s;
        orb.clock = TimeFormat::clock(secondsBetween(now, *session.endsAt));
        orb.fraction = countdownShare(session.startedAt, *session.endsAt, now);
        return u"bis %1"_s.arg(TimeFormat::shortTime(*session.endsAt));
    }
    orb.label = u"WACH · SEIT"_s;
    orb.clock = TimeFormat::clock(secondsBetween(session.startedAt, now));
    if (session.command)
        return u"solange der Befehl läuft"_s;
    if (!session.waitPID)
        return u"unbegrenzt"_s;
    // Uses the name stored with the session, not a new lookup, so it still reads well if the
    // process has just ended.
    const QString name = Panels::shownName(session.waitName).value_or(u"PID %1"_s.arg(*session.waitPID));
    return u"bis %1 endet"_s.arg(name);
}

// Describes what a start would do now. A command comes before a process to wait for, and that
// before a timeout; only the timeout replaces the ∞ with a length. At 14:00, 5400 seconds show
// that length and 15:30 as the end.
QString idleDetail(const ControllerState& state, const QDateTime& now, OrbState& orb)
{
    orb.clock = u"∞"_s;
    const CaffeinateOptions& options = state.options;
    QString detail;
    if (options.commandInForce()) {
        detail = u"solange der Befehl läuft"_s;
    } else if (options.waitEnabled) {
        detail = u"bis die gewählte App endet"_s;
    } else if (const auto seconds = options.timeoutSeconds(now)) {
        orb.clock = TimeFormat::clock(double(*seconds));
        detail = u"bis %1"_s.arg(TimeFormat::shortTime(now.addSecs(*seconds)));
    } else {
        detail = u"bis du stoppst"_s;
    }
    if (state.sleepsAfterRun() && options.endsByItself())
        detail += u" · dann Ruhezustand"_s;
    // Replaces the whole line, whatever was built above, but leaves the clock as it is.
    if (state.staysAwakeClosed)
        detail = u"»Zugeklappt wach« ist an"_s;
    return detail;
}

// The command hides the process choice when both are enabled. A PID whose process has no usable
// name falls through to the typed text, so 4242 reads as "PID 4242".
RowValue processValue(const CaffeinateOptions& options)
{
    const bool isAlert = options.validationError().has_value();
    if (options.commandEnabled)
        return {options.command.trimmed().isEmpty() ? u"Befehl fehlt"_s : u"Befehl"_s, isAlert};
    if (options.waitEnabled) {
        if (const auto pid = options.waitPID()) {
            if (const auto name = Panels::processName(*pid))
                return {*name, isAlert};
        }
        return {options.waitPIDText.isEmpty() ? u"App wählen"_s : u"PID "_s + options.waitPIDText, isAlert};
    }
    // With neither enabled there is nothing wrong to point at here, so the alert stays off
    // whatever the validation says.
    return {u"Keiner"_s, false};
}

} // namespace

// Gathers everything the texts depend on in one place, so the functions below need no controller
// and several values can be derived from the same moment.
ControllerState ControllerState::of(const CaffeinateController& controller)
{
    ControllerState state;
    state.options = controller.options();
    state.melatonin = controller.melatonin();
    state.session = controller.session();
    state.melatoninSession = controller.melatoninSession();
    state.staysAwakeClosed = controller.staysAwakeClosed();
    state.isChangingLid = controller.isChangingLid();
    state.hasLid = controller.hasLid();
    const EventLog* log = controller.log();
    // The newest entry is the last row. An empty log has none, and the kind keeps its default.
    if (const int count = log->count())
        state.newestLogKind = log->data(log->index(count - 1), EventLog::kindRole).value<LogEntry::Kind>();
    return state;
}

// Staying awake with the lid closed overrides the planned sleep without changing the melatonin
// mode, so the plan is back once that is switched off.
bool ControllerState::sleepsAfterRun() const
{
    return melatonin.mode == MelatoninMode::afterCaffeinate && !staysAwakeClosed;
}

// A run comes first, then a melatonin countdown on its own, then the idle state. Both of the first
// two count as active, but only a run as running.
OrbState OrbState::of(const ControllerState& state, const QDateTime& now)
{
    OrbState orb;
    orb.label = u"BEREIT"_s;
    if (const auto& session = state.session) {
        orb.isRunning = true;
        orb.isActive = true;
        orb.detail = runDetail(*session, now, orb);
        // At most one addition fits the line, so the order decides. Sleep after the run needs a
        // run that ends by itself; for an open-ended one the next cases get their turn.
        if (state.sleepsAfterRun() && session->endsByItself())
            orb.detail += u" · dann Ruhezustand"_s;
        else if (state.melatoninSession)
            orb.detail += u" · schläft um %1"_s.arg(TimeFormat::shortTime(state.melatoninSession->endsAt));
        else if (state.staysAwakeClosed)
            orb.detail += u" · auch zugeklappt"_s;
    } else if (const auto& timer = state.melatoninSession) {
        orb.isActive = true;
        orb.tint = Theme::night;
        orb.fraction = countdownShare(timer->startedAt, timer->endsAt, now);
        orb.label = u"RUHEZUSTAND IN"_s;
        orb.clock = TimeFormat::clock(secondsBetween(now, timer->endsAt));
        orb.detail = u"um %1 · Melatonin"_s.arg(TimeFormat::shortTime(timer->endsAt));
    } else {
        orb.detail = idleDetail(state, now, orb);
    }
    return orb;
}

RowValue RowValue::of(SettingsPanel panel, const ControllerState& state)
{
    const CaffeinateOptions& options = state.options;
    switch (panel) {
    case SettingsPanel::duration:
        // A command in force sets the length of the run, so the timeout chosen below it would
        // mislead.
        if (options.commandInForce())
            return {u"Befehl"_s};
        switch (options.timeoutMode) {
        case TimeoutMode::unlimited:
            return {u"Unbegrenzt"_s};
        case TimeoutMode::duration:
            // Shows at least one minute, so a stored 0 reads as 1.
            return {DurationPreset::label(std::max<qint64>(options.durationMinutes, 1))};
        case TimeoutMode::until:
            return {u"Bis %1"_s.arg(TimeFormat::shortTime(options.untilTime))};
        }
        break;
    case SettingsPanel::melatonin:
        // A countdown under way wins over the mode, which may have been changed since it began.
        if (state.melatoninSession)
            return {u"Um %1"_s.arg(TimeFormat::shortTime(state.melatoninSession->endsAt))};
        if (state.melatonin.mode != MelatoninMode::afterCaffeinate)
            return {u"Aus"_s};
        // The alert marks a timer that is set but cannot act while the closed lid is kept awake.
        return state.staysAwakeClosed ? RowValue {u"Blockiert"_s, true} : RowValue {u"Danach"_s};
    case SettingsPanel::screen:
        // Blocking wins over the automatic screen saver, even if both are set.
        if (options.screenSaverMode == ScreenSaverMode::block)
            return {u"Bleibt an"_s};
        if (options.autoScreenSaver)
            return {u"Schoner nach %1 Min."_s.arg(options.autoScreenSaverMinutes)};
        return {u"Schoner erlaubt"_s};
    case SettingsPanel::lid:
        return {state.staysAwakeClosed ? u"Bleibt wach"_s : u"Schläft ein"_s};
    case SettingsPanel::process:
        return processValue(options);
    case SettingsPanel::flags: {
        const auto flags = options.effectiveFlags();
        return {flags.empty() ? u"Wie -i"_s : flagLetters(flags)};
    }
    case SettingsPanel::terminal:
        // Only the newest entry counts, so the alert goes as soon as an entry of another kind
        // follows the error.
        if (state.newestLogKind == LogEntry::Kind::error)
            return {u"Fehler"_s, true};
        return {u"Verlauf"_s};
    }
    return {};
}

QColor SettingsRowItem::titleColor() const
{
    // Compares with the text that RowValue::of() returns for a timer that is off. If that wording
    // changes, it has to change here as well, or the title is always in the night colour.
    // "Blockiert" counts as set.
    const bool timerSet = panel == SettingsPanel::melatonin && value.text != u"Aus"_s;
    return (timerSet ? Theme::nightText : Theme::inkSecondary).color();
}

QColor SettingsRowItem::valueColor() const
{
    return (value.isAlert ? Theme::alert : Theme::ink).color();
}

QString SettingsRowItem::accessibleName() const
{
    // The two-argument form fills both places in one pass, so a process name that contains "%2" is
    // shown as it is.
    return u"%1: %2"_s.arg(title(), value.text);
}

RunButtonText RunButtonText::of(bool isRunning, bool needsRestart)
{
    // Changed settings come before the running state, the same order in which Orb::headerAction()
    // picks its action.
    if (needsRestart)
        return {u"Übernehmen"_s, u"Geänderte Einstellungen übernehmen"_s, u"Einstellungen übernehmen"_s};
    if (isRunning)
        return {u"Stoppen"_s, u"Stoppen (Strg+↩)"_s, u"Wachbleiben stoppen"_s};
    return {u"Starten"_s, u"Starten (Strg+↩)"_s, u"Wachbleiben starten"_s};
}

void ControllerObserver::setController(CaffeinateController* controller)
{
    if (controller == m_controller)
        return;
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (controller) {
        // The signals share one list and one loop, which works only while they all have the same
        // signature. A new controller property shown in the texts needs its signal here, or the
        // view stays behind.
        for (const auto signal :
            {&CaffeinateController::optionsChanged, &CaffeinateController::melatoninChanged,
                &CaffeinateController::sessionChanged, &CaffeinateController::melatoninSessionChanged,
                &CaffeinateController::staysAwakeClosedChanged, &CaffeinateController::isChangingLidChanged})
            connect(controller, signal, this, &ControllerObserver::changed);
        // A full log drops its oldest entry for each new one, so its count alone does not tell.
        EventLog* log = controller->log();
        connect(log, &QAbstractItemModel::rowsInserted, this, &ControllerObserver::changed);
        connect(log, &QAbstractItemModel::rowsRemoved, this, &ControllerObserver::changed);
        connect(log, &QAbstractItemModel::modelReset, this, &ControllerObserver::changed);
    }
    emit controllerChanged();
    // Also sent when the controller is taken away, so that the texts fall back to the default
    // state.
    emit changed();
}

ControllerState ControllerObserver::controllerState() const
{
    return m_controller ? ControllerState::of(*m_controller) : ControllerState {};
}

OrbSummary::OrbSummary(QObject* parent)
    : ControllerObserver(parent)
    , m_now(QDateTime::currentDateTime())
{
    // Direct connections run in the order they were made, so a change reaches stateChanged before
    // the panel list is compared.
    connect(this, &ControllerObserver::changed, this, &OrbSummary::stateChanged);
    connect(this, &ControllerObserver::changed, this, &OrbSummary::updatePanels);
    // Fills the list for the time before a controller is set.
    updatePanels();
}

void OrbSummary::updatePanels()
{
    const ControllerState controller = controllerState();
    QStringList panels;
    for (const SettingsPanel panel : Panels::listed(controller.hasLid, controller.staysAwakeClosed))
        panels << rawValue(panel);
    // Most controller changes leave the list as it was. Staying silent then spares QML from
    // rebuilding its rows.
    if (panels == m_panels)
        return;
    m_panels = panels;
    emit panelsChanged();
}

void OrbSummary::setNow(const QDateTime& now)
{
    if (now == m_now)
        return;
    m_now = now;
    emit nowChanged();
    // Clock texts and countdown shares depend on the time, so the state is announced along with
    // it.
    emit stateChanged();
}

void OrbSummary::setPanel(const QString& panel)
{
    if (panel == m_panel)
        return;
    m_panel = panel;
    emit panelChanged();
    // The open panel feeds into tint(), so a switch can change the colour even though the
    // controller has not moved.
    emit stateChanged();
}

OrbState OrbSummary::state() const
{
    return OrbState::of(controllerState(), m_now);
}

QColor OrbSummary::tint() const
{
    // One snapshot serves both the state and the tint rule, so the two cannot disagree. An empty
    // panel name matches no panel and leaves the state's own colour.
    const ControllerState controller = controllerState();
    return Panels::tint(OrbState::of(controller, m_now), fromRawValue<SettingsPanel>(m_panel), controller)
        .color();
}

// The map sorts by key, so it loses the order of the rows. That order is in the panel list, whose
// names are the keys here, and both come from Panels::listed().
QVariantMap OrbSummary::rows() const
{
    const ControllerState controller = controllerState();
    QVariantMap result;
    for (const SettingsPanel panel : Panels::listed(controller.hasLid, controller.staysAwakeClosed))
        result.insert(
            rawValue(panel), QVariant::fromValue(SettingsRowItem {panel, RowValue::of(panel, controller)}));
    return result;
}

// Takes the flags as arguments instead of reading the controller, so a QML binding runs again when
// either of them changes.
RunButtonText OrbSummary::runButton(bool isRunning, bool needsRestart) const
{
    return RunButtonText::of(isRunning, needsRestart);
}

QString OrbSummary::title(const QString& panel) const
{
    const auto known = fromRawValue<SettingsPanel>(panel);
    // The name for the settings list is empty and matches no panel, so it gets an empty title.
    return known ? Panels::title(*known) : QString();
}
