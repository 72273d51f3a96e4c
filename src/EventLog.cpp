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

// Only the newest lines can stay in the log: where the oldest of them starts, after the line
// end before them; 0 when the chunk does not hold that many.
qsizetype startOfNewestLines(QStringView text, int lines)
{
    int lineEnds = 0;
    for (qsizetype position = text.size(); position > 0; --position) {
        const QChar character = text[position - 1];
        if (character != u'\n' && character != u'\r')
            continue;
        if (++lineEnds > lines)
            return position;
        if (character == u'\n' && position > 1 && text[position - 2] == u'\r')
            --position;
    }
    return 0;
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
    // The waiting piece continues the chunk's first line; it never holds a line end, so CR LF
    // pairs and lone CRs only have to be recognised inside the chunk. Lines that cannot stay in
    // the log are never looked at, and a long line's older pieces never built.
    const qsizetype skipped = startOfNewestLines(text, maximumEntries);
    const QString joined = skipped > 0 || m_outputBuffer.isEmpty() ? text : m_outputBuffer + text;
    const QStringView stream = QStringView(joined).sliced(skipped);

    std::deque<std::pair<qsizetype, qsizetype>> newest;
    const auto keep = [&newest](qsizetype start, qsizetype end) {
        newest.emplace_back(start, end);
        if (newest.size() > std::size_t(maximumEntries))
            newest.pop_front();
    };
    // Cuts what exceeds the length bound off the front of a line, never inside a surrogate pair.
    const auto cutLongLine = [&](qsizetype start, qsizetype end) {
        while (end - start > maximumLineLength) {
            qsizetype cut = start + maximumLineLength;
            if (stream[cut - 1].isHighSurrogate() && stream[cut].isLowSurrogate())
                --cut;
            keep(start, cut);
            start = cut;
        }
        return start;
    };

    qsizetype lineStart = 0;
    for (qsizetype position = 0; position < stream.size(); ++position) {
        const QChar character = stream[position];
        if (character != u'\n' && character != u'\r')
            continue;
        keep(cutLongLine(lineStart, position), position);
        if (character == u'\r' && position + 1 < stream.size() && stream[position + 1] == u'\n')
            ++position;
        lineStart = position + 1;
    }
    const qsizetype restStart = cutLongLine(lineStart, stream.size());

    QStringList lines;
    lines.reserve(qsizetype(newest.size()));
    for (const auto& [start, end] : newest)
        lines.append(stream.sliced(start, end - start).toString());
    m_outputBuffer = stream.sliced(restStart).toString();
    appendAll(LogEntry::Kind::output, lines);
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
