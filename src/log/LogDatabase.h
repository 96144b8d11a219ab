// Where the results log lives (an SQLite file or a PostgreSQL server), opening a connection
// with the schema brought up to date, and writing and reading entries.
#pragma once

#include <QtCore/QString>
#include <QtSql/QSqlDatabase>
#include <optional>

#include "log/LogEntry.h"

class QSqlQuery;

namespace korvex {

inline constexpr const char* kLogFileName = "KORVEX-log.db";
inline constexpr const char* kQueueFileName = "KORVEX-queue.db";
/// Beside the configuration: entries that could not be written to their log by the time the
/// program closed, each with the log it belongs to; written there at the next start.
inline constexpr const char* kUnwrittenFileName = "KORVEX-unwritten.db";
/// The newest schema this program writes; opening migrates older logs to it.
inline constexpr int kLogSchemaVersion = 3;

struct LogTarget {
    enum class Type { SQLite, PostgreSQL };
    Type type = Type::SQLite;
    QString path;          ///< the SQLite file (SQLite)
    QString url;           ///< postgresql://user:password@host:port/database?host=/socket/dir (PostgreSQL)
    QString queuePath;     ///< the local SQLite file where entries wait for the server (PostgreSQL)
    QString unwrittenPath; ///< where entries go that cannot be written when the program closes
    /// Not empty while the settings that name the log cannot be read: why. Such a target is
    /// never opened; its entries wait and are set aside for whichever log the fixed settings
    /// name at the next start.
    QString unusable;

    /// "postgresql://..." or "postgres://..." names a server; any other text an SQLite file.
    /// An empty text means the default file in defaultDir. The queue lives in defaultDir.
    static LogTarget parse(const QString& text, const QString& defaultDir);
    /// For messages: the file path, or the URL without its password.
    QString display() const;
    bool isServer() const { return type == Type::PostgreSQL; }
    /// Names this log among the entries set aside in the unwritten file: the absolute file
    /// path, or the URL without its password; empty for an unusable target (any log takes
    /// such entries).
    QString key() const;
};

/// What a connection is for. An SQLite failure reads differently to each: a file that cannot
/// be opened is missing to a reader and cannot be written to a writer; a failing disk fails a
/// reader's read, a writer's write.
enum class SqlUse { Write, Read };

/// A named connection of the calling thread; closed and removed with the object.
class LogConnection {
  public:
    LogConnection();
    ~LogConnection();
    LogConnection(const LogConnection&) = delete;
    LogConnection& operator=(const LogConnection&) = delete;

    /// Opens the server of a PostgreSQL target or the SQLite file (the queue file when
    /// queue is true) and applies the migrations. False with a message in error.
    bool open(const LogTarget& target, bool queue, QString* error, SqlUse use = SqlUse::Write);
    /// Opens (creating it if need be) an SQLite file with the log's schema. A database of
    /// another program (tables, but not the log's) is refused and left exactly as it was.
    bool openFile(const QString& path, QString* error, SqlUse use = SqlUse::Write);
    /// Opens an existing SQLite file for reading only: nothing is created, changed or migrated.
    bool openReadOnly(const QString& path, QString* error);
    void close();
    bool isOpen() const;
    QSqlDatabase db() const;
    bool isServer() const { return server_; }

  private:
    QString name_;
    bool server_ = false;
};

/// Inserts an entry in its own transaction; an entry whose id is already there is left as it
/// is (forwarding the same entry twice stores it once). False with a message in error.
/// With ownTransaction false the caller's transaction holds it (bulk loads).
bool insertLogEntry(QSqlDatabase& db, const LogEntry& e, QString* error, bool ownTransaction = true);
/// The columns of the runs table ("runs.id,runs.logged_at,..."), in the order readLogEntry reads.
QString logColumnList();
/// An entry from a query positioned on a row selected with logColumnList(), followed by
/// records.image when withImage is true.
LogEntry readLogEntry(const QSqlQuery& q, bool withImage = false);
/// The entry with this id, or nothing.
std::optional<LogEntry> findLogEntry(QSqlDatabase& db, const QString& id, QString* error, SqlUse use = SqlUse::Write);
/// Removes an entry and its image in one transaction.
bool removeLogEntry(QSqlDatabase& db, const QString& id, QString* error);
/// A readable message from a failed query or connection. SQLite failures that an operator can
/// act on (full disk, locked, damaged, missing or read-only file, a failing read or write) lead
/// with what the trouble is.
QString sqlErrorText(const QSqlError& e, SqlUse use = SqlUse::Write);

} // namespace korvex
