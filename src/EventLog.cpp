#include "EventLog.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// A random (version 4) identifier. QUuid::createUuid asks the kernel for every single one,
// which a chatty child turns into the main cost of logging; the seeded generator is enough
// for identities within one list.
QUuid randomId()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    QUuid id(words[0], quint16(words[1]), quint16(words[1] >> 16), uchar(words[2]), uchar(words[2] >> 8),
        uchar(words[2] >> 16), uchar(words[2] >> 24), uchar(words[3]), uchar(words[3] >> 8),
        uchar(words[3] >> 16), uchar(words[3] >> 24));
    id.data3 = quint16((id.data3 & 0x0fff) | 0x4000);
    id.data4[0] = uchar((id.data4[0] & 0x3f) | 0x80);
    return id;
}

} // namespace

EventLog::EventLog(Clock now, QObject* parent)
    : QAbstractListModel(parent)
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

void EventLog::append(LogEntry::Kind kind, const QString& text)
{
    appendAll(kind, QStringList {text});
}

void EventLog::appendOutput(const QString& text)
{
    // Walk back from the end of the chunk: the piece after the last line end waits in the
    // buffer, and only the newest maximumEntries lines can stay in the log, so older lines of
    // a long chunk are never built at all. The buffer never holds a line end, so CR LF pairs
    // and lone CRs only have to be recognised inside the chunk.
    const QChar* chars = text.constData();
    QStringList newestFirst;
    std::optional<QString> waiting;
    qsizetype pieceEnd = text.size();
    for (qsizetype position = text.size(); position > 0 && newestFirst.size() < maximumEntries;) {
        const QChar character = chars[position - 1];
        if (character != u'\n' && character != u'\r') {
            --position;
            continue;
        }
        qsizetype lineEndStart = position - 1;
        if (character == u'\n' && lineEndStart > 0 && chars[lineEndStart - 1] == u'\r')
            --lineEndStart;
        QString piece = text.sliced(position, pieceEnd - position);
        if (waiting)
            newestFirst.append(std::move(piece));
        else
            waiting = std::move(piece);
        pieceEnd = position = lineEndStart;
    }

    if (!waiting) {
        m_outputBuffer += text;
        return;
    }
    if (newestFirst.size() < maximumEntries)
        newestFirst.append(m_outputBuffer + text.first(pieceEnd));
    m_outputBuffer = std::move(*waiting);
    std::reverse(newestFirst.begin(), newestFirst.end());
    appendAll(LogEntry::Kind::output, newestFirst);
}

void EventLog::flushOutput()
{
    if (m_outputBuffer.isEmpty())
        return;
    append(LogEntry::Kind::output, std::exchange(m_outputBuffer, QString()));
}

void EventLog::clearLog()
{
    const bool hadEntries = !m_entries.empty();
    beginResetModel();
    m_entries.clear();
    endResetModel();
    if (hadEntries)
        emit countChanged();
}

QList<LogEntry> EventLog::entries() const
{
    return QList<LogEntry>(m_entries.begin(), m_entries.end());
}

int EventLog::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant EventLog::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const LogEntry& entry = m_entries[std::size_t(index.row())];
    switch (role) {
    case entryIdRole:
        return entry.id;
    case dateRole:
        return entry.date;
    case kindRole:
        return QVariant::fromValue(entry.kind);
    case textRole:
    case Qt::DisplayRole:
        return entry.text;
    default:
        return {};
    }
}

QHash<int, QByteArray> EventLog::roleNames() const
{
    // "id" is reserved in QML, hence "entryId".
    return {
        {entryIdRole, "entryId"},
        {dateRole, "date"},
        {kindRole, "kind"},
        {textRole, "text"},
    };
}

void EventLog::appendAll(LogEntry::Kind kind, const QStringList& texts)
{
    // Only the newest entries fit; the oldest make room first, so the log never holds more.
    const qsizetype kept = std::min<qsizetype>(texts.size(), maximumEntries);
    if (kept == 0)
        return;
    const int countBefore = count();
    const qsizetype overflow = std::min<qsizetype>(countBefore + kept - maximumEntries, countBefore);
    if (overflow > 0) {
        beginRemoveRows({}, 0, int(overflow) - 1);
        m_entries.erase(m_entries.begin(), m_entries.begin() + overflow);
        endRemoveRows();
    }

    const QDateTime date = m_now();
    const int first = count();
    beginInsertRows({}, first, first + int(kept) - 1);
    for (auto text = texts.end() - kept; text != texts.end(); ++text)
        m_entries.push_back(LogEntry {randomId(), date, kind, *text});
    endInsertRows();

    if (count() != countBefore)
        emit countChanged();
}
