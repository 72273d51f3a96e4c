#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>
#include <optional>
#include <utility>

// One line of the protocol log.
struct LogEntry {
    Q_GADGET

public:
    enum class Kind { info, command, output, success, error };
    Q_ENUM(Kind)

    QUuid id;
    QDateTime date;
    Kind kind = Kind::info;
    QString text;

    bool operator==(const LogEntry&) const = default;
};

// The protocol log: the newest entries, oldest first, and the child's output that still waits
// for its line end. A list model, so that views bind to it directly.
class EventLog : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { entryIdRole = Qt::UserRole + 1, dateRole, kindRole, textRole };
    Q_ENUM(Role)

    using Clock = std::function<QDateTime()>;

    static constexpr int maximumEntries = 500;
    // A line of output that grows longer goes on as the next entry, so an endless line cannot
    // fill the memory.
    static constexpr qsizetype maximumLineLength = 16384;

    // `now` stamps every entry; the system clock when none is given.
    explicit EventLog(Clock now = {}, QObject* parent = nullptr);

    void append(LogEntry::Kind kind, const QString& text);
    // Adds one output entry per line that the chunk completes; CR LF and lone CR end lines too.
    // A line longer than maximumLineLength gives entries of that length (one character less
    // where a surrogate pair would be cut) and the rest.
    void appendOutput(const QString& text);
    // Adds the waiting partial line, if any.
    void flushOutput();
    // Removes every entry; the waiting partial line stays.
    Q_INVOKABLE void clearLog();

    QList<LogEntry> entries() const;
    const QString& outputBuffer() const { return m_outputBuffer; }
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // Adds the texts as entries of one kind, with as few model notifications as possible.
    void appendAll(LogEntry::Kind kind, const QStringList& texts);

    Clock m_now;
    std::deque<LogEntry> m_entries;
    QString m_outputBuffer;
};
