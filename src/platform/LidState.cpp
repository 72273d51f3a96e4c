/*
 * Answers two separate questions: whether logind is set to ignore the lid closing, and whether the
 * machine has a lid at all. The first comes from one bus call that fetches logind's properties
 * together. The second asks UPower and falls back to the kernel's files, found under the two root
 * folders given to the constructor.
 */
#include "platform/LidState.h"

#include "platform/BusQuery.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

using BusNames::logind;
using BusNames::upower;

const QStringList lidSwitchProperties {QStringLiteral("HandleLidSwitch"),
    QStringLiteral("HandleLidSwitchExternalPower"), QStringLiteral("HandleLidSwitchDocked")};

// The switch capabilities of an input device: hexadecimal words, the lowest bits last.
// SW_LID is switch 0.
bool reportsLidSwitch(const QString& capabilitiesPath)
{
    QFile file(capabilitiesPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Given "1 0" the last word is 0, so there is no lid switch; "21" is hexadecimal with bit 0
    // set, so there is one. An empty file still splits into one empty word, which fails to parse
    // and counts as no.
    const QList<QByteArray> words = file.readAll().simplified().split(' ');
    bool ok = false;
    const qulonglong lowestWord = words.last().toULongLong(&ok, 16);
    return ok && (lowestWord & 1u);
}

} // namespace

LidState::LidState(QDBusConnection bus, QString procFolder, QString sysFolder)
    : systemBus(std::move(bus))
    , procRoot(std::move(procFolder))
    , sysRoot(std::move(sysFolder))
{
}

std::optional<bool> LidState::sleepDisabled() const
{
    const auto values = BusQuery::properties(systemBus, logind);
    if (!values)
        return std::nullopt;
    for (const QString& name : lidSwitchProperties) {
        // All three settings must be "ignore"; a single "suspend" gives false, and so does a
        // property missing from the reply, which reads as an empty string.
        if (values->value(name).toString() != QLatin1String("ignore"))
            return false;
    }
    return true;
}

bool LidState::hasLid() const
{
    const auto present = BusQuery::property(systemBus, upower, QStringLiteral("LidIsPresent"));
    // UPower's false is final; the kernel is consulted only when no bool comes back.
    if (present && present->typeId() == QMetaType::Bool)
        return present->toBool();
    return kernelHasLid();
}

bool LidState::kernelHasLid() const
{
    const QDir acpiLids(procRoot + QStringLiteral("/acpi/button/lid"));
    // A folder that does not exist lists as empty, so the search simply goes on.
    if (!acpiLids.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        return true;

    const QDir inputs(sysRoot + QStringLiteral("/class/input"));
    const QStringList devices = inputs.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const bool found = std::any_of(devices.cbegin(), devices.cend(), [&](const QString& device) {
        // An entry without this file cannot be opened and counts as having no lid switch.
        return reportsLidSwitch(inputs.filePath(device + QStringLiteral("/capabilities/sw")));
    });
    if (!found)
        qCDebug(lcPlatform).noquote()
            << "no lid: nothing in" << acpiLids.path() << "and none of the" << devices.size()
            << "input devices in" << inputs.path() << "has a lid switch";
    return found;
}
