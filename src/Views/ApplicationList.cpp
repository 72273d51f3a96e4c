/*
 * Keeps a sorted list model in step with a source of running applications. The source and the
 * active flag can be set in either order, as both setters go through the same step that connects
 * or disconnects the change signal and switches the source's watching. Each change signal makes
 * the model fetch the full list, sort it and turn its rows into that list by single removals,
 * moves and insertions. When watching stops, the rows stay as they are.
 */
#include "Views/ApplicationList.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

ApplicationList::ApplicationList(QObject* parent)
    : QAbstractListModel(parent)
{
}

ApplicationList::~ApplicationList()
{
    if (m_active)
        listen(false);
}

void ApplicationList::setSource(RunningApplications* source)
{
    if (source == m_source)
        return;
    // The old source has to be released while m_source still points to it, since `listen` works on
    // that pointer.
    listen(false);
    m_source = source;
    listen(m_active);
    emit sourceChanged();
}

void ApplicationList::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    listen(active);
    emit activeChanged();
}

void ApplicationList::listen(bool on)
{
    // Also null once the source has been deleted, because m_source is a QPointer.
    if (!m_source)
        return;
    // Connected before watching starts, so a signal sent during that call already reaches
    // `reload`. The unique connection keeps a repeated call from reloading twice per change.
    if (on)
        connect(m_source, &RunningApplications::applicationsChanged, this, &ApplicationList::reload,
            Qt::UniqueConnection);
    else
        disconnect(m_source, &RunningApplications::applicationsChanged, this, &ApplicationList::reload);
    m_source->setWatching(on);
}

// Rows change one by one, so a list that is looked at keeps its place when an application
// comes or goes.
void ApplicationList::reload()
{
    const QList<RunningApplication> wanted = sorted(m_source->applications());
    const qsizetype before = m_rows.size();
    // Runs from the end, so a removal does not shift the rows still to be tested. An entry that no
    // longer compares equal to a wanted one goes here and comes back as an insertion below.
    for (qsizetype row = m_rows.size() - 1; row >= 0; --row) {
        if (!wanted.contains(m_rows.at(row))) {
            beginRemoveRows({}, int(row), int(row));
            m_rows.removeAt(row);
            endRemoveRows();
        }
    }
    // All rows before `row` already match the wanted list. Going from A, C to A, B, C inserts B at
    // 1, after which C is in place.
    for (qsizetype row = 0; row < wanted.size(); ++row) {
        if (row < m_rows.size() && m_rows.at(row) == wanted.at(row))
            continue;
        // The search starts at `row`, so placed rows are left alone and a move only goes upwards,
        // where the target index is the row itself.
        const qsizetype found = m_rows.indexOf(wanted.at(row), row);
        if (found >= 0) {
            beginMoveRows({}, int(found), int(found), {}, int(row));
            m_rows.move(found, row);
            endMoveRows();
        } else {
            beginInsertRows({}, int(row), int(row));
            m_rows.insert(row, wanted.at(row));
            endInsertRows();
        }
    }
    // Moves alone, or one row leaving while another comes, keep the number and send no signal.
    if (m_rows.size() != before)
        emit countChanged();
}

int ApplicationList::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a row has no children of its own.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ApplicationList::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RunningApplication& application = m_rows.at(index.row());
    switch (role) {
    case pidRole:
        return application.pid;
    case pidTextRole:
        return QString::number(application.pid);
    case nameRole:
        return application.name.isEmpty() ? u"PID %1"_s.arg(application.pid) : application.name;
    case iconNameRole:
        return application.iconName;
    default:
        return {};
    }
}

QHash<int, QByteArray> ApplicationList::roleNames() const
{
    return {{pidRole, "pid"}, {pidTextRole, "pidText"}, {nameRole, "name"}, {iconNameRole, "iconName"}};
}

QList<RunningApplication> ApplicationList::sorted(
    QList<RunningApplication> applications, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    // Without a collator the applications come back in the order given.
    if (U_FAILURE(status) || !collator)
        return applications;
    // Secondary strength tells accents apart but not case.
    collator->setStrength(icu::Collator::SECONDARY);
    // Places "App 9" before "App 10".
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    const auto text = [](const QString& name) {
        return icu::UnicodeString(reinterpret_cast<const UChar*>(name.utf16()), int32_t(name.size()));
    };
    std::stable_sort(applications.begin(), applications.end(),
        [&](const RunningApplication& left, const RunningApplication& right) {
            UErrorCode comparison = U_ZERO_ERROR;
            return collator->compare(text(left.name), text(right.name), comparison) == UCOL_LESS;
        });
    return applications;
}
