/*
 * Holds the user's options and the running sessions, stores the options through the platform and
 * tells QML about changes. A setter replaces the value, saves it and then emits, so listeners find
 * the new state both in memory and in storage.
 */
#include "CaffeinateController.h"

#include "platform/ChildProcess.h"
#include "platform/Platform.h"

namespace {

const QString optionsKey = QStringLiteral("options");
const QString melatoninKey = QStringLiteral("melatonin");

// QML reads an absent value as null.
template <typename Value>
QVariant orNull(const std::optional<Value>& value)
{
    // A variant made from nullptr reaches QML as null, whereas an empty QVariant would arrive as
    // undefined.
    return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

} // namespace

QVariant Session::endsAtValue() const
{
    return orNull(endsAt);
}
QVariant Session::waitPIDValue() const
{
    return orNull(waitPID);
}
QVariant Session::waitNameValue() const
{
    return orNull(waitName);
}
QVariant Session::commandValue() const
{
    return orNull(command);
}

// The platform is kept by reference, also inside the log's clock, so it must outlive the
// controller.
CaffeinateController::CaffeinateController(Platform& platform, QObject* parent)
    : QObject(parent)
    , m_platform(platform)
    , m_log([&platform] { return platform.now(); })
{
    const QDateTime now = m_platform.now();
    m_staysAwakeClosed = systemSleepDisabled();
    m_hasLid = m_platform.lidProperty(QStringLiteral("AppleClamshellState")).has_value();
    // Stored data that is missing or does not decode gives way to defaults made for the current
    // time.
    m_options = CaffeinateOptions::fromJson(m_platform.storedData(optionsKey))
                    .value_or(CaffeinateOptions::madeAt(now));
    m_melatonin = MelatoninOptions::fromJson(m_platform.storedData(melatoninKey))
                      .value_or(MelatoninOptions::madeAt(now));

    m_monitor.callOnTimeout(this, &CaffeinateController::checkAutoScreenSaver);
    m_melatoninTimer.callOnTimeout(this, &CaffeinateController::checkMelatonin);
    connect(&m_platform, &Platform::willSleep, this, [this] {
        if (!m_melatoninSession)
            return;
        disarmMelatonin();
        m_log.append(LogEntry::Kind::info,
            QStringLiteral("Rechner ist schon vorher eingeschlafen – Melatonin beendet."));
    });
    for (const auto changed : {&CaffeinateController::melatoninChanged, &CaffeinateController::sessionChanged,
             &CaffeinateController::staysAwakeClosedChanged})
        connect(this, changed, this, &CaffeinateController::willSleepAfterSessionChanged);
}

CaffeinateController::~CaffeinateController() = default;

// Equal options are saved again but emit nothing, so a view that writes back what it just read
// starts no new round of updates.
void CaffeinateController::setOptions(const CaffeinateOptions& options)
{
    if (options == m_options) {
        save();
        return;
    }
    m_options = options;
    optionsDidChange();
}

void CaffeinateController::optionsDidChange()
{
    save();
    emit optionsChanged();
    emit needsRestartChanged();
}

void CaffeinateController::setMelatonin(const MelatoninOptions& melatonin)
{
    if (melatonin == m_melatonin) {
        saveMelatonin();
        return;
    }
    m_melatonin = melatonin;
    melatoninDidChange();
}

void CaffeinateController::melatoninDidChange()
{
    saveMelatonin();
    emit melatoninChanged();
}

void CaffeinateController::save()
{
    m_platform.store(optionsKey, m_options.toJson());
}

void CaffeinateController::saveMelatonin()
{
    m_platform.store(melatoninKey, m_melatonin.toJson());
}

// The member changes before the signals go out, because listeners such as CommandRun::toItsEnd()
// ask for the session inside their slot.
void CaffeinateController::setSession(std::optional<Session> session)
{
    m_session = std::move(session);
    emit sessionChanged();
    emit needsRestartChanged();
}

QVariant CaffeinateController::sessionValue() const
{
    return orNull(m_session);
}
QVariant CaffeinateController::melatoninSessionValue() const
{
    return orNull(m_melatoninSession);
}

QDateTime CaffeinateController::now() const
{
    return m_platform.now();
}

bool CaffeinateController::needsRestart() const
{
    // Rebuilt for the session's own start, not for now: with an end at 18:00, 60 minutes remain at
    // 17:00 but 30 at 17:30, which could look like a change nobody made. Without a session the
    // answer is false.
    return m_session && m_options.arguments(m_session->startedAt) != m_session->arguments;
}
