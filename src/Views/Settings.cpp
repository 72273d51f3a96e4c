/*
 * Turns the controller's state into the German texts, colours, choices and rows of the settings
 * panels, and carries the panels' input back to the controller. The namespaced functions do the
 * deciding and take their state as arguments, mostly a ControllerState or the options. The model
 * classes hold hardly any state: each getter takes a new controllerState() and hands it to those
 * functions, so nothing has to be kept in step. Changes go back through changeOptions and
 * beginMelatonin. Times are worked out from a `now` passed in, which TimedObserver keeps and
 * announces through the same `changed` signal as controller changes.
 */
#include "Views/Settings.h"

#include "System.h"
#include "TimeFormat.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

// Calls `title` and `detail` once for each enum value, in the order of allCases, and marks the
// value equal to `selected`. Both callables must therefore have an answer for every value, not
// just for the selected one.
template <typename Enum, typename Title, typename Detail>
QVariantList choicesOf(Enum selected, Title title, Detail detail)
{
    QVariantList result;
    for (const Enum value : allCases<Enum>())
        result << QVariant::fromValue(
            Choice {rawValue(value), title(value), detail(value), value == selected});
    return result;
}

} // namespace

namespace MelatoninPanel {

QString title(MelatoninMode mode)
{
    switch (mode) {
    case MelatoninMode::afterCaffeinate:
        return u"Im Anschluss ans Wachbleiben"_s;
    case MelatoninMode::duration:
        return u"Nach Dauer"_s;
    case MelatoninMode::until:
        return u"Um Uhrzeit"_s;
    }
    // Reached only by a value outside the enumerators. Without a default case the compiler can
    // warn when a new mode is left out of the switch.
    return {};
}

QString detail(MelatoninMode mode, const ControllerState& state, const QDateTime& now)
{
    switch (mode) {
    case MelatoninMode::duration:
        return u"Ruhezustand nach einer festen Zeit."_s;
    case MelatoninMode::until:
        return u"Ruhezustand zu einer festen Uhrzeit."_s;
    case MelatoninMode::afterCaffeinate:
        if (const auto end = runEnd(state, now))
            return u"Wach bis %1, dann Ruhezustand."_s.arg(TimeFormat::shortTime(*end));
        return u"Wenn das Wachbleiben von selbst endet."_s;
    }
    return {};
}

// A run in progress alone decides the end, and the options are not asked even if that run has
// none. Without a run the end is a forecast from the options: a timeout of 3600 seconds at 14:00
// gives 15:00. Absent means no known end, and detail() and awakeText() then use wording without a
// time.
std::optional<QDateTime> runEnd(const ControllerState& state, const QDateTime& now)
{
    if (state.session)
        return state.session->endsAt;
    if (const auto seconds = state.options.timeoutSeconds(now))
        return now.addSecs(*seconds);
    return std::nullopt;
}

bool runEndsByItself(const ControllerState& state)
{
    return state.session ? state.session->endsByItself() : state.options.endsByItself();
}

bool canStart(const ControllerState& state)
{
    // Sleeping is ruled out while the lid switch is on. MelatoninPanelModel::start() relies on
    // this check before it begins a countdown.
    return !state.staysAwakeClosed;
}

QString closingHint(const ControllerState& state)
{
    // Looks at the command of the run itself, not at the one in the options, which may not belong
    // to this run.
    if (state.session && state.session->command)
        return u"Der laufende Befehl wird nicht abgebrochen, er pausiert und läuft nach dem Aufwachen weiter."_s;
    return u"Läuft caffeinate, wird es vorher gestoppt."_s;
}

// Works in milliseconds and divides as double, so fractions of a second survive. For a session
// from 12:00 to 12:30 seen at 12:10, the clock gets 1200 seconds, `total` is 1800 and `elapsed` is
// 600.
MelatoninCountdown countdown(const MelatoninSession& session, const QDateTime& now)
{
    MelatoninCountdown result;
    result.clock = TimeFormat::clock(double(now.msecsTo(session.endsAt)) / 1000);
    result.endText = u"um %1"_s.arg(TimeFormat::shortTime(session.endsAt));
    // Must come before `elapsed` and never be negative, because std::clamp needs its upper bound
    // to be at least its lower one. Once the end has passed, `elapsed` stays at `total`.
    result.total = std::max(0.0, double(session.startedAt.msecsTo(session.endsAt)) / 1000);
    result.elapsed = std::clamp(double(session.startedAt.msecsTo(now)) / 1000, 0.0, result.total);
    return result;
}

} // namespace MelatoninPanel

namespace SleepAfterRow {

QString explanation(const ControllerState& state)
{
    // The lid switch comes first because it overrules the options: even a run that ends by itself
    // puts nothing to sleep while it is on.
    if (state.staysAwakeClosed)
        return u"Geht gerade nicht, weil »Auch zugeklappt wach« an ist."_s;
    if (state.options.endsByItself())
        return u"Endet das Wachbleiben von selbst, geht der Rechner sofort in den Ruhezustand."_s;
    return u"Wirkt mit Dauer, Uhrzeit, App oder Befehl. »Unbegrenzt« endet nicht von selbst."_s;
}

} // namespace SleepAfterRow

namespace LinkedTimeline {

QString awakeText(const ControllerState& state, const QDateTime& now)
{
    if (const auto end = MelatoninPanel::runEnd(state, now))
        return u"wach bis %1"_s.arg(TimeFormat::shortTime(*end));
    return u"wach, bis es endet"_s;
}

} // namespace LinkedTimeline

namespace ScreenPanel {

QString title(ScreenSaverMode mode)
{
    return mode == ScreenSaverMode::block ? u"Ohne Bildschirmschoner"_s : u"Mit Bildschirmschoner"_s;
}

QString detail(ScreenSaverMode mode)
{
    return mode == ScreenSaverMode::block
        ? u"Das Display bleibt an, der Schoner startet nicht von selbst. Setzt -d automatisch."_s
        : u"Der Rechner bleibt wach, der Schoner darf starten."_s;
}

// The order matters: with the automatic start on, the note about -d is not needed, so that case is
// answered first. The -d note appears only when the saver is allowed, the automatic start is off
// and the display flag is set.
std::optional<QString> hint(const CaffeinateOptions& options)
{
    if (options.screenSaverMode != ScreenSaverMode::allow)
        return std::nullopt;
    if (options.autoScreenSaver)
        return u"Wirkt, solange caffeinate läuft."_s;
    if (options.flags.contains(CaffeinateFlag::display))
        return u"»Display wach« (-d) hält auch den Bildschirmschoner des Systems zurück. "
               u"Mit »Nach Inaktivität selbst starten« erscheint er trotzdem."_s;
    return std::nullopt;
}

} // namespace ScreenPanel

namespace LidPanel {

QString subtitle(bool isOn, bool isBusy)
{
    // A pending change hides the present state, so neither the on text nor the off text shows
    // until it is over.
    if (isBusy)
        return u"Warte auf dein Admin-Passwort …"_s;
    if (isOn)
        return u"Der Rechner schläft gar nicht mehr ein, auch nicht mit geschlossenem Deckel."_s;
    return u"Aus: Sobald du den Deckel schließt, schläft der Rechner ein, auch wenn caffeinate läuft."_s;
}

} // namespace LidPanel

namespace ProcessPanel {

ProcessMode mode(const CaffeinateOptions& options)
{
    // The command wins if both switches are set, so the control always has exactly one selected
    // segment.
    if (options.commandEnabled)
        return ProcessMode::command;
    return options.waitEnabled ? ProcessMode::app : ProcessMode::off;
}

// Each call sets its switch to whether its own mode was chosen. `off` therefore clears both, while
// `app` and `command` set one and clear the other.
void setMode(CaffeinateController& controller, ProcessMode mode)
{
    controller.changeOptions(
        [mode](CaffeinateOptions& options) { options.waitEnabled = mode == ProcessMode::app; });
    controller.changeOptions(
        [mode](CaffeinateOptions& options) { options.commandEnabled = mode == ProcessMode::command; });
}

QString title(ProcessMode mode)
{
    switch (mode) {
    case ProcessMode::off:
        return u"Aus"_s;
    case ProcessMode::app:
        return u"App (-w)"_s;
    case ProcessMode::command:
        return u"Befehl"_s;
    }
    return {};
}

std::optional<qint32> selectedPID(const QString& waitPIDText)
{
    bool isNumber = false;
    const qint32 pid = waitPIDText.toInt(&isNumber);
    // The number must print back as exactly the same text. "42" passes, but "042" and "+42" are
    // refused although toInt reads both as 42. Empty and overflowing texts already fail in toInt.
    if (!isNumber || QString::number(pid) != waitPIDText)
        return std::nullopt;
    return pid;
}

// Three outcomes: a live process gives its name, or "Prozess 42" if it has none to show; any other
// text that is not empty counts as not running, even if it holds no number; without a text and a
// live process the result is the default, with nothing to show.
ResolvedProcess resolvedProcess(std::optional<qint32> pid, const QString& waitPIDText)
{
    if (pid && ProcessLookup::exists(*pid)) {
        const QString name = Panels::processName(*pid).value_or(u"Prozess %1"_s.arg(*pid));
        return {true, name, u"checkmark.circle.fill"_s, QColor::fromRgbF(0.196f, 0.843f, 0.294f)};
    }
    if (!waitPIDText.isEmpty())
        return {false, u"läuft nicht"_s, u"xmark.circle.fill"_s, QColor::fromRgbF(1.0f, 0.271f, 0.227f)};
    return {};
}

} // namespace ProcessPanel

QString FlagRow::letter() const
{
    return u"-"_s + rawValue(flag);
}

QString FlagRow::title() const
{
    switch (flag) {
    case CaffeinateFlag::display:
        return u"Display wach"_s;
    case CaffeinateFlag::idle:
        return u"Kein Ruhezustand"_s;
    case CaffeinateFlag::disk:
        return u"Festplatte wach"_s;
    case CaffeinateFlag::system:
        return u"System wach"_s;
    case CaffeinateFlag::user:
        return u"Nutzer aktiv"_s;
    }
    return {};
}

QString FlagRow::explanation() const
{
    // A locked row explains the lock instead of the flag, since the flag's own text would not say
    // why it can't be switched off.
    if (isLocked)
        return u"Automatisch an, weil »Ohne Bildschirmschoner« gewählt ist."_s;
    switch (flag) {
    case CaffeinateFlag::display:
        return u"Der Bildschirm geht nicht aus."_s;
    case CaffeinateFlag::idle:
        return u"Der Rechner schläft bei Inaktivität nicht ein."_s;
    case CaffeinateFlag::disk:
        return u"Festplatten schalten bei Inaktivität nicht ab."_s;
    case CaffeinateFlag::system:
        return u"Verhindert den Ruhezustand, außer beim Zuklappen. Nur am Netzteil wirksam."_s;
    case CaffeinateFlag::user:
        return u"Meldet Aktivität und weckt das Display. Ohne Dauer nur 5 Sekunden."_s;
    }
    return {};
}

QString FlagRow::toolTip() const
{
    return isLocked ? u"Wird durch »Ohne Bildschirmschoner« automatisch gesetzt."_s : explanation();
}

namespace FlagsPanel {

bool isLocked(const CaffeinateOptions& options, CaffeinateFlag flag)
{
    // Only the display flag can be locked, and only while the screen saver is blocked, as that
    // mode sets -d itself.
    return flag == CaffeinateFlag::display && options.screenSaverMode == ScreenSaverMode::block;
}

std::vector<FlagRow> rows(const CaffeinateOptions& options)
{
    std::vector<FlagRow> result;
    for (const CaffeinateFlag flag : allCases<CaffeinateFlag>()) {
        const bool locked = isLocked(options, flag);
        // A locked flag shows as on even if it is missing from `options.flags`. With an empty set
        // and a blocked saver the display row is on; once the saver is allowed again, the row goes
        // back to off, as the set says.
        result.push_back({flag, locked || options.flags.contains(flag), locked});
    }
    return result;
}

void toggle(CaffeinateOptions& options, CaffeinateFlag flag)
{
    // erase tells whether the flag was there, so one lookup both removes a set flag and detects a
    // missing one.
    if (!options.flags.erase(flag))
        options.flags.insert(flag);
}

bool showsHint(const CaffeinateOptions& options)
{
    return options.effectiveFlags().empty();
}

} // namespace FlagsPanel

namespace TerminalPanel {

QColor color(LogEntry::Kind kind)
{
    switch (kind) {
    case LogEntry::Kind::info:
        return white(0.6);
    case LogEntry::Kind::command:
        return Theme::terminalGreen.color();
    case LogEntry::Kind::output:
        return white(0.9);
    case LogEntry::Kind::success:
        return QColor::fromRgbF(0.55f, 0.85f, 0.55f);
    case LogEntry::Kind::error:
        return QColor::fromRgbF(1.0f, 0.45f, 0.40f);
    }
    return white(0.9);
}

QString timeText(const QDateTime& date)
{
    return TimeFormat::timeWithSeconds(date);
}

} // namespace TerminalPanel

// Starts with the system time, so that times computed before the first setNow() are already
// meaningful.
TimedObserver::TimedObserver(QObject* parent)
    : ControllerObserver(parent)
    , m_now(QDateTime::currentDateTime())
{
}

void TimedObserver::setNow(const QDateTime& now)
{
    // An unchanged time stays silent. A new one emits `changed`, which also makes
    // TerminalPanelModel look at its log again, so listeners have to cope with repeated calls.
    if (now == m_now)
        return;
    m_now = now;
    emit changed();
}

QVariantList MelatoninPanelModel::choices() const
{
    // Taken once, so that the selection and all the details describe the same moment.
    const ControllerState state = controllerState();
    return choicesOf(state.melatonin.mode, MelatoninPanel::title,
        [&](MelatoninMode mode) { return MelatoninPanel::detail(mode, state, now()); });
}

QString MelatoninPanelModel::mode() const
{
    return rawValue(controllerState().melatonin.mode);
}

bool MelatoninPanelModel::sleepsAfter() const
{
    return controllerState().melatonin.mode == MelatoninMode::afterCaffeinate;
}

void MelatoninPanelModel::start()
{
    CaffeinateController* controller = this->controller();
    if (!controller || !MelatoninPanel::canStart(controllerState()))
        return;
    // Uses the controller's own clock and not the view's `now()`, which is only as recent as the
    // last setNow().
    controller->beginMelatonin(controller->melatonin().sleepDate(controller->now()));
}

MelatoninCountdown MelatoninPanelModel::countdown() const
{
    const auto session = controllerState().melatoninSession;
    return session ? MelatoninPanel::countdown(*session, now()) : MelatoninCountdown {};
}

QVariantList ScreenPanelModel::choices() const
{
    return choicesOf(controllerState().options.screenSaverMode, ScreenPanel::title, ScreenPanel::detail);
}

bool ScreenPanelModel::showsAutoStart() const
{
    return controllerState().options.screenSaverMode == ScreenSaverMode::allow;
}

QString ScreenPanelModel::minutesLabel() const
{
    return u"Nach %1 Min."_s.arg(controllerState().options.autoScreenSaverMinutes);
}

QString LidPanelModel::subtitle() const
{
    const ControllerState state = controllerState();
    return LidPanel::subtitle(state.staysAwakeClosed, state.isChangingLid);
}

void ProcessPanelModel::setMode(const QString& mode)
{
    const auto known = fromRawValue<ProcessMode>(mode);
    if (known && controller())
        ProcessPanel::setMode(*controller(), *known);
}

QVariantList ProcessPanelModel::segments() const
{
    return choicesOf(ProcessPanel::mode(controllerState().options), ProcessPanel::title,
        [](ProcessMode) { return QString(); });
}

QVariant ProcessPanelModel::selectedPID() const
{
    const auto pid = ProcessPanel::selectedPID(controllerState().options.waitPIDText);
    // An invalid QVariant arrives in QML as undefined, which keeps "no selection" apart from any
    // number.
    return pid ? QVariant(*pid) : QVariant();
}

ResolvedProcess ProcessPanelModel::resolved() const
{
    // One copy of the options supplies both the number and the text, so the two belong together.
    const CaffeinateOptions options = controllerState().options;
    return ProcessPanel::resolvedProcess(options.waitPID(), options.waitPIDText);
}

QVariantList FlagsPanelModel::rows() const
{
    QVariantList result;
    for (const FlagRow& row : FlagsPanel::rows(controllerState().options))
        result << QVariant::fromValue(row);
    return result;
}

// Ignores unknown names and locked flags. Toggling a locked flag would change the stored set while
// the row still showed on, and the change would surface only after the lock had gone.
void FlagsPanelModel::click(const QString& flag)
{
    const auto known = fromRawValue<CaffeinateFlag>(flag);
    if (!known || !controller() || FlagsPanel::isLocked(controller()->options(), *known))
        return;
    controller()->changeOptions([&](CaffeinateOptions& options) { FlagsPanel::toggle(options, *known); });
}

TerminalPanelModel::TerminalPanelModel(QObject* parent)
    : TimedObserver(parent)
{
    m_copiedReset.setSingleShot(true);
    m_copiedReset.setInterval(1200);
    connect(&m_copiedReset, &QTimer::timeout, this, [this] { setCopied(false); });
    connect(this, &ControllerObserver::changed, this, &TerminalPanelModel::checkNewestEntry);
    // Another controller brings another log. Forgetting the remembered entry makes the next check
    // a first look, so that log's existing entries are not announced as new.
    connect(this, &ControllerObserver::controllerChanged, this, [this] { m_newestEntry.reset(); });
}

// Compares only the id of the last log row, so several entries added between two checks give one
// signal. `m_newestEntry` has three states: absent before the first look, a null id for an empty
// log, otherwise the last id seen. A log first seen with entry A stays silent and then signals for
// B; one first seen empty signals for A. Emptying the log is remembered but not signalled.
void TerminalPanelModel::checkNewestEntry()
{
    QUuid newest;
    if (const CaffeinateController* controller = this->controller()) {
        const EventLog* log = controller->log();
        if (const int count = log->count())
            newest = log->data(log->index(count - 1), EventLog::entryIdRole).toUuid();
    }
    // Has to be read before the new id is stored below, since storing it ends the first look.
    const bool isFirstLook = !m_newestEntry;
    if (newest == m_newestEntry)
        return;
    m_newestEntry = newest;
    if (!isFirstLook && !newest.isNull())
        emit newestEntryChanged();
}

QString TerminalPanelModel::commandLine() const
{
    return controller() ? controller()->commandLine(now()) : QString();
}

bool TerminalPanelModel::isEmpty() const
{
    return !controller() || controller()->log()->count() == 0;
}

void TerminalPanelModel::copy()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(commandLine());
    setCopied(true);
    // Starting a running timer begins its interval anew. Copying at 0 ms and again at 1000 ms
    // clears the flag at 2200 ms, and `copiedChanged` is not emitted for the second copy because
    // the flag is already set.
    m_copiedReset.start();
}

void TerminalPanelModel::setCopied(bool copied)
{
    if (copied == m_copied)
        return;
    m_copied = copied;
    emit copiedChanged();
}
